/*
 * Shows the open catalogue's file, size, last update and per-family statistics in a fixed-size
 * window. Fill reads everything from the catalogue once and keeps db for the warning button, which
 * opens the error list. SetStatistics builds the four-column list, and FitStatGrid sizes it so
 * every row and column shows. TranslateForm runs again on a language change: it renews the
 * headings, the total row's name and the size text, and refits the list, whose headings may have
 * changed width.
 */
#include "app/InfoForm.h"

#include "app/ErrorForm.h"
#include "app/FormText.h"
#include "base/Translate.h"
#include "catalogue/Statistics.h"

#include <QAction>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

// Background of the last statistics row, which sets it apart as the total.
const QColor TotalRowColour(238, 238, 238);

QLineEdit* ReadOnlyBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

// Numbers sit at the right edge of their cell.
QTableWidgetItem* Cell(const QString& text, bool number) {
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// An empty cell when the size is unknown.
QString Kilobytes(const std::optional<double>& value) {
    return value ? QStr(DecimalText(*value)) : QString();
}

} // namespace

TInfoForm::TInfoForm(QWidget* parent) : QDialog(parent) {
    setObjectName("InfoForm");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    EFileName = ReadOnlyBox(this, "EFileName");
    EFileSize = ReadOnlyBox(this, "EFileSize");
    ELastUpdate = ReadOnlyBox(this, "ELastUpdate");
    // A warning button at the end of the last-update box, hidden until Fill finds errors in the
    // catalogue.
    ShowErrorsAction = ELastUpdate->addAction(style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                              QLineEdit::TrailingPosition);
    ShowErrorsAction->setObjectName("ShowErrorsAction");
    ShowErrorsAction->setVisible(false);
    connect(ShowErrorsAction, &QAction::triggered, this, &TInfoForm::ELastUpdateSubEditButton0Click);

    StatGrid = new QTableWidget(0, 4, this);
    StatGrid->setObjectName("StatGrid");
    StatGrid->verticalHeader()->hide();
    // Row height is the font height plus 8 pixels; FitStatGrid adds up these heights to get the
    // list's own height.
    StatGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // No scroll bars: FitStatGrid makes the list as large as its contents.
    StatGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StatGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StatGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StatGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StatGrid->setSelectionMode(QAbstractItemView::SingleSelection);

    BtnOK = new QPushButton(this);
    BtnOK->setObjectName("BtnOK");
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    FileNameLabel = new QLabel(this);
    FileSizeLabel = new QLabel(this);
    UpdatedLabel = new QLabel(this);
    auto* form = new QFormLayout;
    form->addRow(FileNameLabel, EFileName);
    form->addRow(FileSizeLabel, EFileSize);
    form->addRow(UpdatedLabel, ELastUpdate);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(StatGrid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TranslateForm();
}

void TInfoForm::TranslateForm() {
    setWindowTitle(QTr("Database Information"));
    ShowErrorsAction->setToolTip(QTr("Show error list"));
    StatGrid->setHorizontalHeaderLabels(
        {QTr("Tablatures"), QTr("Count"), QTr("Total Size (KB)"), QTr("Avg. Size (KB)")});
    // Refitted here because the translated headings can be wider than the old ones.
    FitStatGrid();
    if (TotalRow >= 0)
        StatGrid->item(TotalRow, 0)->setText(QTr("Total"));
    if (FileSize)
        EFileSize->setText(QStr(FileSizeText(*FileSize)));
    FileNameLabel->setText(QTr("File Name"));
    FileSizeLabel->setText(QTr("File Size"));
    UpdatedLabel->setText(QTr("Updated"));
    BtnOK->setText(QTr("OK"));
}

void TInfoForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    else if (event->type() == QEvent::StyleChange)
        FitStatGrid();
    QDialog::changeEvent(event);
}

void TInfoForm::Execute(QWidget* parent, TCatalogueConnection& db, const std::string& path) {
    TInfoForm form(parent);
    form.Fill(db, path);
    form.exec();
}

void TInfoForm::Fill(TCatalogueConnection& db, const std::string& path) {
    Db = &db;
    // Measured first: if the file cannot be measured, the exception leaves the texts unfilled.
    FileSize = std::filesystem::file_size(path);
    EFileName->setText(QStr(path));
    EFileSize->setText(QStr(FileSizeText(*FileSize)));
    ELastUpdate->setText(QStr(LastUpdateText(db)));
    ShowErrorsAction->setVisible(ErrorCountOf(db) > 0);
    SetStatistics(ReadStatistics(db));
}

// The last row is the total: grey, with its name translated; the family names show as stored.
void TInfoForm::SetStatistics(const std::vector<TStatRow>& rows) {
    StatGrid->setRowCount(static_cast<int>(rows.size()));
    TotalRow = -1;
    for (int row = 0; row < StatGrid->rowCount(); ++row) {
        const TStatRow& stat = rows[row];
        // The grey background goes by position, the last row; the name "Total" goes by the row's
        // type. With five rows, row 4 is grey.
        const bool total = row + 1 == StatGrid->rowCount();
        // When several rows carry this type, TotalRow keeps the last of them.
        if (stat.Type == "Total")
            TotalRow = row;
        QTableWidgetItem* cells[] = {
            Cell(stat.Type == "Total" ? QTr("Total") : QStr(stat.Type), false),
            Cell(QString::number(stat.Count), true),
            Cell(Kilobytes(stat.TotalKb), true),
            Cell(Kilobytes(stat.AverageKb), true),
        };
        for (int column = 0; column < 4; ++column) {
            // Colours are set on each cell, so the style's colours do not apply to the list's
            // cells.
            cells[column]->setBackground(total ? TotalRowColour : QColor(Qt::white));
            cells[column]->setForeground(QColor(Qt::black));
            StatGrid->setItem(row, column, cells[column]);
        }
    }
    FitStatGrid();
}

// The list shows every column and row without scrolling: its size follows the headings, the
// rows and the style (a skin's headings are taller).
void TInfoForm::FitStatGrid() {
    // Widths for an 8-point font, grown with the font and never narrower than the heading.
    const int widths[] = {100, 70, 90, 90};
    int total = 0;
    for (int column = 0; column < 4; ++column) {
        // With an average character 6 pixels wide, 100 becomes 120; a heading whose size hint is
        // wider sets the width instead.
        const int width = std::max(FontScaled(fontMetrics(), widths[column]),
                                   StatGrid->horizontalHeader()->sectionSizeHint(column));
        StatGrid->setColumnWidth(column, width);
        total += width;
    }
    // The height is the heading row, plus the summed row heights, which the vertical header
    // reports even while hidden, plus the frame on both sides.
    StatGrid->setFixedSize(total + 2 * StatGrid->frameWidth(),
                           StatGrid->horizontalHeader()->sizeHint().height() +
                               StatGrid->verticalHeader()->length() + 2 * StatGrid->frameWidth());
}

void TInfoForm::ELastUpdateSubEditButton0Click() {
    // Db is null until Fill, so the button does nothing before it.
    if (Db)
        TErrorForm::Execute(this, *Db);
}
