/*
 * Builds the page setup window in code: a group of millimetre margin fields, the grid layout check
 * boxes, a group for the page number, date and their position, and the buttons. The owner calls
 * Fill before showing it and Apply after OK; in between, the edits live only in the controls. The
 * Printer Setup button runs a callback from the owner, which reads Margins and writes SetMargins
 * while the window is open. All texts are set in TranslateForm, run from the constructor and again
 * on each language change.
 */
#include "app/print/PageSetupDlg.h"

#include "app/QtText.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Upper bound of each margin field, in millimetres.
constexpr double MaxMargin = 500;

} // namespace

TPageSetupDlg::TPageSetupDlg(std::function<void()> printerSetup, QWidget* parent)
    : QDialog(parent), PrinterSetup(std::move(printerSetup)) {
    setObjectName("PageSetupDlg");

    MarginsGroup = new QGroupBox(this);
    auto* marginForm = new QFormLayout(MarginsGroup);
    // The fields and labels are made as children of the dialog; addRow moves them into the margins
    // group.
    LeftEdit = MarginField("LeftEdit");
    RightEdit = MarginField("RightEdit");
    TopEdit = MarginField("TopEdit");
    BottomEdit = MarginField("BottomEdit");
    LeftLabel = new QLabel(MarginsGroup);
    RightLabel = new QLabel(MarginsGroup);
    TopLabel = new QLabel(MarginsGroup);
    BottomLabel = new QLabel(MarginsGroup);
    marginForm->addRow(LeftLabel, LeftEdit);
    marginForm->addRow(RightLabel, RightEdit);
    marginForm->addRow(TopLabel, TopEdit);
    marginForm->addRow(BottomLabel, BottomEdit);

    FitWidthBox = Check("FitWidthBox");
    ChangeWidthsBox = Check("ChangeWidthsBox");
    OptimalWidthsBox = Check("OptimalWidthsBox");
    StretchLinesBox = Check("StretchLinesBox");

    TitlesGroup = new QGroupBox(this);
    // Created as children of the dialog and moved into TitlesGroup by its layout.
    PageNumberBox = Check("PageNumberBox");
    PrintDateBox = Check("PrintDateBox");
    // Both radio buttons have the same parent, which makes them exclusive: checking one unchecks
    // the other.
    AtTopButton = new QRadioButton(TitlesGroup);
    AtTopButton->setObjectName("AtTopButton");
    AtBottomButton = new QRadioButton(TitlesGroup);
    AtBottomButton->setObjectName("AtBottomButton");
    auto* titleLayout = new QVBoxLayout(TitlesGroup);
    for (QWidget* w :
         std::initializer_list<QWidget*>{PageNumberBox, PrintDateBox, AtTopButton, AtBottomButton})
        titleLayout->addWidget(w);

    BtnOK = new QPushButton(this);
    BtnOK->setObjectName("BtnOK");
    // Enter in a margin field accepts the dialog.
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName("BtnCancel");
    BtnPrinterSetup = new QPushButton(this);
    BtnPrinterSetup->setObjectName("BtnPrinterSetup");
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnPrinterSetup, &QPushButton::clicked, this, [this] {
        // The callback may be empty, in which case the button does nothing.
        if (PrinterSetup)
            PrinterSetup();
    });
    // Only these three boxes affect other controls. clicked fires only for the user, so Fill calls
    // ApplyEnabling itself after setting the boxes.
    for (QCheckBox* box : {FitWidthBox, PageNumberBox, PrintDateBox})
        connect(box, &QCheckBox::clicked, this, &TPageSetupDlg::ApplyEnabling);

    auto* options = new QVBoxLayout;
    options->addWidget(FitWidthBox);
    // Under the box it depends on.
    auto* change = new QHBoxLayout;
    // Indents the box under the one it depends on.
    change->addSpacing(20);
    change->addWidget(ChangeWidthsBox, 1);
    options->addLayout(change);
    options->addWidget(OptimalWidthsBox);
    options->addWidget(StretchLinesBox);
    options->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(MarginsGroup);
    top->addLayout(options, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnPrinterSetup);
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(TitlesGroup);
    layout->addLayout(buttons);
    TranslateForm();
}

// Sets every visible text, so a text added to the form must be set here to follow a language
// switch. The unit suffix of the margin fields is rebuilt with its leading space.
void TPageSetupDlg::TranslateForm() {
    setWindowTitle(QTr("Page Setup"));
    MarginsGroup->setTitle(QTr("Margins"));
    LeftLabel->setText(QTr("Left"));
    RightLabel->setText(QTr("Right"));
    TopLabel->setText(QTr("Top"));
    BottomLabel->setText(QTr("Bottom"));
    FitWidthBox->setText(QTr("Fit grid width"));
    ChangeWidthsBox->setText(QTr("Do not scale grid; change column widths instead"));
    OptimalWidthsBox->setText(QTr("Optimal column widths"));
    StretchLinesBox->setText(QTr("Stretch long lines"));
    TitlesGroup->setTitle(QTr("Colontitles"));
    PageNumberBox->setText(QTr("Page Number"));
    PrintDateBox->setText(QTr("Print Date"));
    AtTopButton->setText(QTr("At top"));
    AtBottomButton->setText(QTr("At bottom"));
    BtnOK->setText(QTr("OK"));
    BtnCancel->setText(QTr("Cancel"));
    BtnPrinterSetup->setText(QTr("Printer Setup..."));
    // TRANSLATORS: millimetres, the unit of the page margins.
    const QString unit = " " + QTr("mm");
    for (QDoubleSpinBox* field : {LeftEdit, RightEdit, TopEdit, BottomEdit})
        field->setSuffix(unit);
}

void TPageSetupDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    // The base class still gets the event after the texts are replaced.
    QDialog::changeEvent(event);
}

// Two decimals, steps of 0.1 mm; QDoubleSpinBox clamps values outside 0 to MaxMargin.
QDoubleSpinBox* TPageSetupDlg::MarginField(const char* name) {
    auto* field = new QDoubleSpinBox(this);
    field->setObjectName(name);
    field->setRange(0, MaxMargin);
    field->setDecimals(2);
    field->setSingleStep(0.1);
    return field;
}

QCheckBox* TPageSetupDlg::Check(const char* name) {
    auto* box = new QCheckBox(this);
    box->setObjectName(name);
    return box;
}

// ChangeWidthsBox only matters with FitWidth; the position buttons only matter when a page number
// or date is printed. With both of those cleared, At top and At bottom are disabled but keep their
// checked state.
void TPageSetupDlg::ApplyEnabling() {
    ChangeWidthsBox->setEnabled(FitWidthBox->isChecked());
    const bool titles = PageNumberBox->isChecked() || PrintDateBox->isChecked();
    AtTopButton->setEnabled(titles);
    AtBottomButton->setEnabled(titles);
}

// Puts the options and settings into the controls with no signal-driven side effects;
// ApplyEnabling runs at the end because setChecked does not emit clicked.
void TPageSetupDlg::Fill(const TPrintOptions& options, const PrintSettings& settings) {
    LeftEdit->setValue(options.MarginLeft);
    RightEdit->setValue(options.MarginRight);
    TopEdit->setValue(options.MarginTop);
    BottomEdit->setValue(options.MarginBottom);
    FitWidthBox->setChecked(options.FitWidth);
    ChangeWidthsBox->setChecked(options.ChangeColumnWidths);
    OptimalWidthsBox->setChecked(options.OptimalWidths);
    StretchLinesBox->setChecked(options.StretchLines);
    PageNumberBox->setChecked(settings.PrintPageNumber);
    PrintDateBox->setChecked(settings.PrintCurrentDate);
    // Both radio buttons are set, so exactly one is checked whatever an earlier showing left.
    AtTopButton->setChecked(settings.ColontitlesAtTop);
    AtBottomButton->setChecked(!settings.ColontitlesAtTop);
    ApplyEnabling();
}

// The option follows its box even while the box is disabled.
void TPageSetupDlg::Apply(TPrintOptions& options, PrintSettings& settings) const {
    options.FitWidth = FitWidthBox->isChecked();
    options.ChangeColumnWidths = ChangeWidthsBox->isChecked();
    options.OptimalWidths = OptimalWidthsBox->isChecked();
    options.StretchLines = StretchLinesBox->isChecked();
    // The margins pass through RoundMargin before they are stored; the check boxes are copied as
    // they stand.
    options.MarginLeft = RoundMargin(LeftEdit->value());
    options.MarginRight = RoundMargin(RightEdit->value());
    options.MarginTop = RoundMargin(TopEdit->value());
    options.MarginBottom = RoundMargin(BottomEdit->value());
    settings.PrintPageNumber = PageNumberBox->isChecked();
    settings.PrintCurrentDate = PrintDateBox->isChecked();
    // At bottom is implied when At top is unchecked.
    settings.ColontitlesAtTop = AtTopButton->isChecked();
}

QMarginsF TPageSetupDlg::Margins() const {
    // QMarginsF takes left, top, right, bottom, which is why the order differs from the fields'
    // display order.
    return {LeftEdit->value(), TopEdit->value(), RightEdit->value(), BottomEdit->value()};
}

void TPageSetupDlg::SetMargins(const QMarginsF& millimetres) {
    LeftEdit->setValue(millimetres.left());
    TopEdit->setValue(millimetres.top());
    RightEdit->setValue(millimetres.right());
    BottomEdit->setValue(millimetres.bottom());
}

// Focus goes to the left margin with its text selected, so typing replaces it; this runs after the
// base class has shown the window.
void TPageSetupDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    LeftEdit->setFocus();
    LeftEdit->selectAll();
}
