#include "app/ScanSetupForm.h"

#include "app/BalloonHint.h"
#include "app/FormText.h"
#include "base/Translate.h"
#include "readers/TabFormats.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int RowHeight = 20;
constexpr int NumberWidth = 20;
constexpr int FolderWidth = 320;
constexpr int ButtonWidth = 20;
constexpr int VisibleRows = 8;

bool IsEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// Folder cells edited in place: the editor leaves room for the row's folder button and hands
// each keystroke to the cell, so OK always reads what is typed.
class TFolderCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            connect(line, &QLineEdit::textEdited, this,
                    [this, line] { emit const_cast<TFolderCellDelegate*>(this)->commitData(line); });
        return editor;
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect.adjusted(0, 0, -ButtonWidth, 0));
    }

protected:
    // Enter keeps the editor, whose text the cell already holds; passed on, it would close the editor
    // and press the default button.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (qobject_cast<QLineEdit*>(object) && event->type() == QEvent::KeyPress &&
            IsEnter(*static_cast<QKeyEvent*>(event)))
            return true;
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

// A printable key without Ctrl, Alt or Meta.
bool IsTyping(const QEvent& event) {
    if (event.type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    const QString text = key.text();
    return !text.isEmpty() && text.front().isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

TScanSetupForm::TScanSetupForm(QWidget* parent, const char* caption) : QDialog(parent), Caption(caption) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    DirsLabel = new QLabel(this);
    layout->addWidget(DirsLabel);
    layout->addWidget(CreateDirsGrid());
    DirsLabel->setBuddy(DirsGrid);
    layout->addWidget(CreateFormatGroup());
    Fields = new QVBoxLayout;
    layout->addLayout(Fields);
    Buttons = new QHBoxLayout;
    Buttons->addStretch();
    BtnOK = new QPushButton(this);
    BtnOK->setObjectName("BtnOK");
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName("BtnCancel");
    Buttons->addWidget(BtnOK);
    Buttons->addWidget(BtnCancel);
    layout->addLayout(Buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BtnOK, &QPushButton::clicked, this, &TScanSetupForm::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    TScanSetupForm::TranslateForm();
}

void TScanSetupForm::TranslateForm() {
    setWindowTitle(QTr(Caption));
    DirsLabel->setText(QTr("Directories to scan:"));
    for (QToolButton* button : DirButtons)
        button->setToolTip(QTr("Select directory"));
    FormatGroupBox->setTitle(QTr("Tablature formats"));
    BtnOK->setText(QTr("OK"));
    BtnCancel->setText(QTr("Cancel"));
}

void TScanSetupForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

QWidget* TScanSetupForm::CreateDirsGrid() {
    DirsGrid = new QTableWidget(DirRows, 1, this);
    DirsGrid->setObjectName("DirsGrid");
    DirsGrid->setItemDelegate(new TFolderCellDelegate(DirsGrid));
    DirsGrid->horizontalHeader()->hide();
    // Sizes laid out for an 8-point font grow with the font.
    const QFontMetrics metrics = DirsGrid->fontMetrics();
    const int rowHeight = std::max(RowHeight, metrics.height() + 6);
    const int numberWidth = std::max(NumberWidth, metrics.horizontalAdvance(QStringLiteral("20")) + 8);
    const int folderWidth = FontScaled(metrics, FolderWidth);
    DirsGrid->setColumnWidth(0, folderWidth);
    DirsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DirsGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DirsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DirsGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    DirsGrid->setTabKeyNavigation(false);
    // The row numbers are the grid's fixed column, light grey with black digits under any skin.
    QHeaderView* numbers = DirsGrid->verticalHeader();
    numbers->setMinimumSectionSize(0);
    numbers->setSectionResizeMode(QHeaderView::Fixed);
    numbers->setDefaultSectionSize(rowHeight);
    numbers->setFixedWidth(numberWidth);
    numbers->setDefaultAlignment(Qt::AlignCenter);
    numbers->setStyleSheet(
        "QHeaderView::section { background-color: rgb(238, 238, 238); color: black; border: none; "
        "border-right: 1px solid #c0c0c0; border-bottom: 1px solid #c0c0c0; }");
    for (int row = 0; row < DirRows; ++row) {
        DirsGrid->setItem(row, 0, new QTableWidgetItem);
        auto* button = new QToolButton(DirsGrid->viewport());
        button->setText("...");
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, row] { DirButtonClick(row); });
        DirButtons[row] = button;
    }
    const int frame = 2 * DirsGrid->frameWidth();
    DirsGrid->setFixedSize(numberWidth + folderWidth + DirsGrid->verticalScrollBar()->sizeHint().width() +
                               frame,
                           VisibleRows * rowHeight + frame);
    connect(DirsGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, &TScanSetupForm::PlaceDirButtons);
    DirsGrid->viewport()->installEventFilter(this);
    DirsGrid->installEventFilter(this);
    return DirsGrid;
}

QWidget* TScanSetupForm::CreateFormatGroup() {
    FormatGroupBox = new QGroupBox(this);
    FormatGroupBox->setObjectName("FormatGroupBox");
    auto* layout = new QVBoxLayout(FormatGroupBox);
    for (const TTabFamily& family : TabFamilies) {
        auto* box = new QCheckBox(QStr(FamilyCaption(family)), FormatGroupBox);
        box->setObjectName(QStr(std::string(family.CliName)).toUpper() + "CheckBox");
        box->setChecked(true);
        layout->addWidget(box);
        FamilyBoxes.push_back(box);
    }
    return FormatGroupBox;
}

QStringList TScanSetupForm::Folders() const {
    QStringList folders;
    for (int row = 0; row < DirRows; ++row)
        folders << DirsGrid->item(row, 0)->text();
    return folders;
}

void TScanSetupForm::SetFolders(const QStringList& folders) {
    for (int row = 0; row < DirRows; ++row)
        DirsGrid->item(row, 0)->setText(row < folders.size() ? folders[row] : QString());
}

void TScanSetupForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    PlaceDirButtons();
}

// Each row's button sits at the right end of its folder cell while the row is in view.
void TScanSetupForm::PlaceDirButtons() {
    const QRect view = DirsGrid->viewport()->rect();
    for (int row = 0; row < DirRows; ++row) {
        const QRect cell = DirsGrid->visualRect(DirsGrid->model()->index(row, 0));
        QToolButton* button = DirButtons[row];
        button->setGeometry(cell.right() + 1 - ButtonWidth, cell.top(), ButtonWidth, cell.height());
        button->setVisible(view.intersects(cell));
        button->raise();
    }
}

bool TScanSetupForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DirsGrid->viewport() && event->type() == QEvent::Resize)
        PlaceDirButtons();
    // Keys that come up from an open editor are its own business.
    if (watched == DirsGrid && DirsGrid->hasFocus())
        return GridKey(event);
    return QDialog::eventFilter(watched, event);
}

// The grid itself focused, without an open editor. Typing into the current cell is the grid's own
// edit trigger. Here: Enter opens the cell's editor rather than pressing OK; an input method's text,
// and typing while no cell is current, go into the editor of the current cell, the first one when
// none is current. Making a cell current opens its editor already (the grid edits on every
// trigger), and the grid then gives the key to no editor, so the key is passed on here.
bool TScanSetupForm::GridKey(QEvent* event) {
    const bool enter = event->type() == QEvent::KeyPress && IsEnter(*static_cast<QKeyEvent*>(event));
    const bool composed = event->type() == QEvent::InputMethod &&
                          !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty();
    QModelIndex cell = DirsGrid->currentIndex();
    if (!enter && !composed && !(IsTyping(*event) && !cell.isValid()))
        return false;
    if (!cell.isValid()) {
        cell = DirsGrid->model()->index(0, 0);
        DirsGrid->setCurrentIndex(cell);
    }
    if (!DirsGrid->indexWidget(cell))
        DirsGrid->edit(cell);
    QWidget* editor = DirsGrid->indexWidget(cell);
    if (!editor)
        return true;
    editor->setFocus();
    if (!enter)
        QCoreApplication::sendEvent(editor, event);
    return true;
}

void TScanSetupForm::DirButtonClick(int row) {
    QTableWidgetItem* cell = DirsGrid->item(row, 0);
    const QString folder = QFileDialog::getExistingDirectory(
        this, QTr("Select folder where your tablatures stored"), TrimBlanks(cell->text()));
    if (!folder.isEmpty())
        cell->setText(folder);
}

uint8_t TScanSetupForm::TabTypes() const {
    uint8_t types = 0;
    for (size_t i = 0; i < FamilyBoxes.size(); ++i)
        if (FamilyBoxes[i]->isChecked())
            types |= TabFamilies[i].Flag;
    return types;
}

void TScanSetupForm::Complain(QWidget* widget, const char* message) {
    QApplication::beep();
    TBalloonHint::ShowTranslated(widget, QT_TR_NOOP("Error"), message, TBalloonIcon::Warning, 5000);
}

void TScanSetupForm::BtnOKClick() {
    TScanRequest request;
    request.TabTypes = TabTypes();
    for (const QString& text : Folders()) {
        const QString folder = TrimBlanks(text);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            request.Folders.push_back(folder.toStdString());
    }
    if (request.Folders.empty())
        return Complain(DirsGrid, QT_TR_NOOP("Select at least one directory!"));
    if (request.TabTypes == 0)
        return Complain(FormatGroupBox, QT_TR_NOOP("Select at least one tablature type!"));
    if (!AcceptRequest())
        return;
    TBalloonHint::CloseCurrent();
    LastRequest = std::move(request);
    accept();
}
