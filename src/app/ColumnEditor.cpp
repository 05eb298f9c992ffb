/*
 * Mirrors the grid's column layout into a checkable list and writes each user edit straight back
 * to the grid. A check toggles a column's visibility, the buttons move a column and the spin box
 * sets its width. After a move or a language change the list is rebuilt from the grid, with the
 * Filling flag muting the list's handlers during the rebuild. List row n stands for grid column n.
 */
#include "app/ColumnEditor.h"

#include "app/QtText.h"
#include "app/browse/SongsGrid.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Upper bound of the width spin box; the lower bound is 1.
constexpr int MaxColumnWidth = 5000;

} // namespace

TColumnEditor::TColumnEditor(TSongsGridView* grid, QWidget* parent) : QGroupBox(parent), Grid(grid) {
    setObjectName("ColumnsGroup");
    ColumnsListBox = new QListWidget(this);
    ColumnsListBox->setObjectName("ColumnsListBox");
    BtnColumnUp = new QPushButton(this);
    BtnColumnUp->setObjectName("BtnColumnUp");
    BtnColumnDown = new QPushButton(this);
    BtnColumnDown->setObjectName("BtnColumnDown");
    WidthLabel = new QLabel(this);
    SEColumnWidth = new QSpinBox(this);
    SEColumnWidth->setObjectName("SEColumnWidth");
    SEColumnWidth->setRange(1, MaxColumnWidth);
    WidthLabel->setBuddy(SEColumnWidth);

    auto* layout = new QGridLayout(this);
    layout->addWidget(ColumnsListBox, 0, 0, 4, 1);
    layout->addWidget(BtnColumnUp, 0, 1);
    layout->addWidget(BtnColumnDown, 1, 1);
    layout->setRowStretch(2, 1);
    auto* width = new QHBoxLayout;
    width->addWidget(WidthLabel);
    width->addWidget(SEColumnWidth);
    width->addStretch(1);
    layout->addLayout(width, 4, 0, 1, 2);

    connect(ColumnsListBox, &QListWidget::currentRowChanged, this, &TColumnEditor::ColumnsListBoxClick);
    connect(ColumnsListBox, &QListWidget::itemChanged, this, &TColumnEditor::ColumnsListBoxClickCheck);
    connect(BtnColumnUp, &QPushButton::clicked, this, &TColumnEditor::BtnColumnUpClick);
    connect(BtnColumnDown, &QPushButton::clicked, this, &TColumnEditor::BtnColumnDownClick);
    connect(SEColumnWidth, &QSpinBox::valueChanged, this, &TColumnEditor::SEColumnWidthChange);
    TranslateForm();
}

void TColumnEditor::TranslateForm() {
    setTitle(QTr("Columns"));
    BtnColumnUp->setText(QTr("Up"));
    BtnColumnDown->setText(QTr("Down"));
    WidthLabel->setText(QTr("Selected column width"));
    // Refilling retranslates the column headings while keeping the current row; a fill already
    // under way is not restarted.
    if (!Filling)
        FillKeeping(ColumnsListBox->currentRow());
}

void TColumnEditor::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QGroupBox::changeEvent(event);
}

void TColumnEditor::Fill() {
    FillKeeping(-1);
}

void TColumnEditor::FillKeeping(int selected) {
    // While this is set, the handlers ignore the signals fired by clear(), by the new items' check
    // states and by setCurrentRow; the single refresh comes at the end.
    Filling = true;
    ColumnsListBox->clear();
    for (const TGridColumn& column : Grid->GridLayout().Columns) {
        const char* heading = FieldHeading(column.Field);
        auto* line = new QListWidgetItem(heading ? QTr(heading) : QStr(column.Field), ColumnsListBox);
        line->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        line->setCheckState(column.Visible ? Qt::Checked : Qt::Unchecked);
    }
    // A row past the new end, or -1, leaves no line selected.
    ColumnsListBox->setCurrentRow(selected < ColumnsListBox->count() ? selected : -1);
    Filling = false;
    ColumnsListBoxClick();
}

bool TColumnEditor::ValidLine() const {
    const int at = ColumnsListBox->currentRow();
    return at >= 0 && at < ColumnsListBox->count();
}

void TColumnEditor::RefreshButtons() {
    const int at = ColumnsListBox->currentRow();
    // With five lines, row 0 enables only Down, row 4 only Up, and no selection enables neither.
    BtnColumnUp->setEnabled(at > 0 && ValidLine());
    BtnColumnDown->setEnabled(at >= 0 && at < ColumnsListBox->count() - 1);
}

void TColumnEditor::ColumnsListBoxClick() {
    if (Filling)
        return;
    RefreshButtons();
    SEColumnWidth->setEnabled(ValidLine());
    if (ValidLine()) {
        // Blocked so that showing the column's stored width does not fire SEColumnWidthChange and
        // write it straight back.
        const QSignalBlocker blocker(SEColumnWidth);
        SEColumnWidth->setValue(Grid->ColumnWidth(ColumnsListBox->currentRow()));
    }
}

void TColumnEditor::ColumnsListBoxClickCheck(QListWidgetItem* item) {
    if (Filling)
        return;
    const int at = ColumnsListBox->row(item);
    // Toggling a check selects its line, so the width and buttons shown belong to the column just
    // changed.
    if (ColumnsListBox->currentRow() != at)
        ColumnsListBox->setCurrentRow(at);
    const auto& columns = Grid->GridLayout().Columns;
    // The row doubles as the index into the grid's columns, since the list was filled from them in
    // order.
    if (at >= 0 && static_cast<size_t>(at) < columns.size())
        Grid->SetColumnVisible(columns[static_cast<size_t>(at)].Field, item->checkState() == Qt::Checked);
    ColumnsListBoxClick();
}

void TColumnEditor::SEColumnWidthChange(int width) {
    if (!Filling && ValidLine())
        Grid->SetColumnWidth(ColumnsListBox->currentRow(), width);
}

void TColumnEditor::Move(int by) {
    const int at = ColumnsListBox->currentRow();
    const int to = at + by;
    if (!ValidLine() || to < 0 || to >= ColumnsListBox->count())
        return;
    Grid->MoveColumn(at, to);
    // Refilling at the target row keeps the moved column selected.
    FillKeeping(to);
}

void TColumnEditor::BtnColumnUpClick() {
    Move(-1);
}

void TColumnEditor::BtnColumnDownClick() {
    Move(1);
}
