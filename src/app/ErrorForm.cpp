/*
 * Shows the errors recorded while updating the catalogue. A white band with a warning icon and a
 * message sits above a two-column table of file names and errors, with an OK button below. Execute
 * reads the error list from the catalogue connection, fills the table, places the form and runs it
 * modally. The Error column is fitted to its contents but capped each time the form is shown or
 * resized, and the stretching file-name column takes the rest.
 */
#include "app/ErrorForm.h"

#include "app/FormText.h"
#include "base/Translate.h"
#include "catalogue/Statistics.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The white band at the top, drawn plain whatever style sheet the skin sets.
QWidget* TopPanel(QWidget* parent, QLabel* message) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("TopPanel");
    panel->setAttribute(Qt::WA_StyledBackground);
    // Its labels too: a skin's rule for every widget would otherwise paint their backgrounds.
    panel->setStyleSheet("#TopPanel, #TopPanel QLabel { background: white; color: black; }");
    auto* picture = new QLabel(panel);
    picture->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* layout = new QHBoxLayout(panel);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addWidget(message, 1);
    return panel;
}

} // namespace

TErrorForm::TErrorForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName("ErrorForm");
    setMinimumSize(300, 250);
    resize(432, 315);
    // Created without a parent; the panel's layout reparents it into the top band.
    LMessage = new QLabel;
    LMessage->setObjectName("LMessage");
    LMessage->setWordWrap(true);
    ErrorsGrid = new QTableWidget(0, 2, this);
    ErrorsGrid->setObjectName("ErrorsGrid");
    ErrorsGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // File names take the width the Error column leaves, and the user can still drag the Error
    // column's edge.
    ErrorsGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    // Paths of one folder differ at their ends, which a cut in the middle keeps.
    ErrorsGrid->setTextElideMode(Qt::ElideMiddle);
    ErrorsGrid->verticalHeader()->hide();
    ErrorsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ErrorsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ErrorsGrid->setWordWrap(false);
    BtnOK = new QPushButton(this);
    BtnOK->setObjectName("BtnOK");
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BtnOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TopPanel(this, LMessage));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 8);
    body->addWidget(ErrorsGrid, 1);
    body->addLayout(bottom);
    layout->addLayout(body, 1);
    TranslateForm();
}

void TErrorForm::TranslateForm() {
    setWindowTitle(QTr("Errors"));
    LMessage->setText(QTr("Following errors were encoutered when updating database:"));
    ErrorsGrid->setHorizontalHeaderLabels({QTr("File Name"), QTr("Error")});
    BtnOK->setText(QTr("OK"));
}

void TErrorForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

void TErrorForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Fitted here and on each resize, since the cap follows the viewport's width.
    FitColumns();
}

void TErrorForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitColumns();
}

void TErrorForm::FitColumns() {
    // The viewport width is read before the resize, and the Error column gets at most two fifths
    // of it. With a 400-pixel viewport, an error needing 250 pixels is cut to 160.
    const int room = ErrorsGrid->viewport()->width();
    ErrorsGrid->resizeColumnToContents(1);
    ErrorsGrid->setColumnWidth(1, std::min(ErrorsGrid->columnWidth(1), room * 2 / 5));
}

void TErrorForm::SetErrors(const std::vector<TErrorEntry>& errors) {
    // Each row's two cells get new items, replacing any earlier ones.
    ErrorsGrid->setRowCount(static_cast<int>(errors.size()));
    for (int row = 0; row < ErrorsGrid->rowCount(); ++row) {
        // The whole text as a tooltip, since a long one is cut.
        const std::pair<int, QString> cells[] = {{0, QStr(errors[row].FileName)},
                                                 {1, QStr(errors[row].Error)}};
        for (const auto& [column, text] : cells) {
            auto* item = new QTableWidgetItem(text);
            item->setToolTip(text);
            ErrorsGrid->setItem(row, column, item);
        }
    }
    FitColumns();
}

void TErrorForm::Execute(QWidget* parent, TCatalogueConnection& db) {
    TErrorForm form(parent);
    form.SetErrors(ReadErrorList(db));
    // Opens at a fixed place on the screen, kept inside it.
    const QRect area = (parent ? parent->screen() : QApplication::primaryScreen())->availableGeometry();
    // Each offset is cut back so the form's far edge stays on the available area: x = min(left +
    // 572, right - width).
    form.move(std::min(area.left() + 572, area.right() - form.width()),
              std::min(area.top() + 286, area.bottom() - form.height()));
    // Blocks until the form is closed.
    form.exec();
}
