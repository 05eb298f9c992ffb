/*
 * Finds text in the cells of a table view and makes the matching cell current. Attach adds a
 * Ctrl+F action to the view; the action makes the dialog once, as the view's child, and shows it
 * again on later uses. Find Next and Find Previous call FindNext, which picks the start row and
 * lets FindCell walk the rows round the list's end. A failed search beeps and keeps the text in
 * NotFound, and ShowNote rebuilds the note from it, so the note follows a language switch; editing
 * the text hides the note.
 */
#include "app/SongsFindDialog.h"

#include "app/QtText.h"
#include "base/FillText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <vector>

namespace {

// How the list's find dialog compares.
struct TFindOptions {
    bool MatchCase = false;
    bool WholeCell = false; // the cell's whole text, not a part of it
    bool Backward = false;
};

bool Matches(const QString& cell, const QString& text, const TFindOptions& options) {
    const Qt::CaseSensitivity sensitivity = options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return options.WholeCell ? cell.compare(text, sensitivity) == 0 : cell.contains(text, sensitivity);
}

// The first row after fromRow (before it when backward), going round the list's end and ending
// with fromRow itself, that has a shown column whose text matches; the matching cell of the row,
// leftmost as shown, or an invalid index when none matches.
QModelIndex FindCell(const QTableView& view, const QString& text, const TFindOptions& options, int fromRow) {
    const QAbstractItemModel* model = view.model();
    if (!model || text.isEmpty())
        return {};
    const QHeaderView* header = view.horizontalHeader();
    std::vector<int> shown;
    // Columns are taken in visual order, so after the user moves columns the leftmost match as
    // shown is returned, not the one with the lowest column number.
    for (int visual = 0; visual < header->count(); ++visual)
        if (const int column = header->logicalIndex(visual); !view.isColumnHidden(column))
            shown.push_back(column);
    const int rows = model->rowCount();
    for (int step = 1; step <= rows; ++step) {
        // The double modulo keeps backward steps non-negative. With 5 rows and fromRow 3, forward
        // visits 4, 0, 1, 2, 3 and backward visits 2, 1, 0, 4, 3. With no rows the loop never
        // runs, so there is no division by zero.
        const int row = ((fromRow + (options.Backward ? -step : step)) % rows + rows) % rows;
        for (const int column : shown) {
            const QModelIndex cell = model->index(row, column);
            if (Matches(cell.data().toString(), text, options))
                return cell;
        }
    }
    return {};
}

} // namespace

TSongsFindDialog::TSongsFindDialog(QTableView* view)
    : QDialog(view), View(view), FindEdit(new QLineEdit(this)), MatchCaseBox(new QCheckBox(this)),
      WholeCellBox(new QCheckBox(this)), BtnFindNext(new QPushButton(this)),
      BtnFindPrevious(new QPushButton(this)), NoteLabel(new QLabel(this)) {
    setObjectName("SongsFindDialog");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    FindEdit->setObjectName("FindEdit");
    MatchCaseBox->setObjectName("MatchCaseBox");
    WholeCellBox->setObjectName("WholeCellBox");
    BtnFindNext->setObjectName("BtnFindNext");
    BtnFindNext->setDefault(true);
    BtnFindPrevious->setObjectName("BtnFindPrevious");
    NoteLabel->setObjectName("NoteLabel");
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->addButton(BtnFindNext, QDialogButtonBox::ActionRole);
    buttons->addButton(BtnFindPrevious, QDialogButtonBox::ActionRole);
    // Not the box's standard Close, whose caption the box sets again on a language switch.
    BtnClose = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    BtnClose->setObjectName("BtnClose");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(BtnFindNext, &QPushButton::clicked, this, [this] { FindNext(false); });
    connect(BtnFindPrevious, &QPushButton::clicked, this, [this] { FindNext(true); });
    // Any edit hides the not-found note, since the note speaks of the text searched last.
    connect(FindEdit, &QLineEdit::textChanged, this, [this] {
        NoteShown = false;
        ShowNote();
    });

    auto* fields = new QFormLayout;
    FindLabel = new QLabel(this);
    FindLabel->setBuddy(FindEdit);
    fields->addRow(FindLabel, FindEdit);
    fields->addRow(MatchCaseBox);
    fields->addRow(WholeCellBox);
    fields->addRow(NoteLabel);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(buttons);
    // Leaves room for about 30 average characters in the current font.
    FindEdit->setMinimumWidth(FindEdit->fontMetrics().averageCharWidth() * 30);
    TranslateForm();
}

void TSongsFindDialog::TranslateForm() {
    setWindowTitle(QTr("Find"));
    FindLabel->setText(QTr("Find &what:"));
    MatchCaseBox->setText(QTr("Match &case"));
    WholeCellBox->setText(QTr("&Whole cell"));
    BtnFindNext->setText(QTr("Find &Next"));
    BtnFindPrevious->setText(QTr("Find &Previous"));
    BtnClose->setText(QTr("Close"));
    ShowNote();
}

void TSongsFindDialog::changeEvent(QEvent* event) {
    // Rebuilds every caption, the note included, when the language changes.
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

void TSongsFindDialog::ShowNote() {
    if (!NoteShown)
        NoteLabel->clear();
    else
        NoteLabel->setText(QStr(FillText(Tr("\"%s\" was not found."), {NotFound.toStdString()})));
}

void TSongsFindDialog::Attach(QTableView* view) {
    auto* open = new QAction(view);
    open->setObjectName("FindInList");
    open->setShortcut(QKeySequence::Find);
    // With WidgetShortcut, Ctrl+F works only while the view itself has focus, so each attached
    // list gets its own dialog.
    open->setShortcutContext(Qt::WidgetShortcut);
    view->addAction(open);
    QObject::connect(open, &QAction::triggered, view, [view] {
        // The dialog is made with the view as its parent, so the direct child found here is the
        // one made earlier. Closing only hides it, which keeps its text and options.
        auto* dialog = view->findChild<TSongsFindDialog*>(QString(), Qt::FindDirectChildrenOnly);
        if (!dialog)
            dialog = new TSongsFindDialog(view);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        dialog->FindEdit->selectAll();
        dialog->FindEdit->setFocus();
    });
}

bool TSongsFindDialog::FindNext(bool backward) {
    const TFindOptions options{MatchCaseBox->isChecked(), WholeCellBox->isChecked(), backward};
    const QModelIndex current = View->currentIndex();
    // Without a current row the search starts at the top (or at the bottom going back).
    const int rows = View->model() ? View->model()->rowCount() : 0;
    // With 10 rows and no current row, a forward search starts from 9, so the first row tried is
    // 0; a backward search starts from 0, so the first row tried is 9. With no model, rows is 0
    // and nothing is found.
    const int from = current.isValid() ? current.row() : (backward ? 0 : rows - 1);
    const QModelIndex found = FindCell(*View, FindEdit->text(), options, from);
    if (!found.isValid()) {
        QApplication::beep();
        NotFound = FindEdit->text();
        NoteShown = true;
        ShowNote();
        return false;
    }
    NoteShown = false;
    ShowNote();
    // The found cell becomes current, so the next search starts from its row and moves on past it.
    View->setCurrentIndex(found);
    View->scrollTo(found);
    return true;
}
