#include "app/print/PageSetupDlg.h"

#include "app/QtText.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr double MaxMargin = 500;

} // namespace

TPageSetupDlg::TPageSetupDlg(std::function<void()> printerSetup, QWidget* parent)
    : QDialog(parent), PrinterSetup(std::move(printerSetup)) {
    setObjectName("PageSetupDlg");
    setWindowTitle(QTr("Page Setup"));

    auto* margins = new QGroupBox(QTr("Margins"), this);
    auto* marginForm = new QFormLayout(margins);
    LeftEdit = MarginField("LeftEdit");
    RightEdit = MarginField("RightEdit");
    TopEdit = MarginField("TopEdit");
    BottomEdit = MarginField("BottomEdit");
    marginForm->addRow(QTr("Left"), LeftEdit);
    marginForm->addRow(QTr("Right"), RightEdit);
    marginForm->addRow(QTr("Top"), TopEdit);
    marginForm->addRow(QTr("Bottom"), BottomEdit);

    FitWidthBox = Check("FitWidthBox", QT_TR_NOOP("Fit grid width"));
    ChangeWidthsBox = Check("ChangeWidthsBox", QT_TR_NOOP("Do not scale grid; change column widths instead"));
    OptimalWidthsBox = Check("OptimalWidthsBox", QT_TR_NOOP("Optimal column widths"));
    StretchLinesBox = Check("StretchLinesBox", QT_TR_NOOP("Stretch long lines"));

    auto* titles = new QGroupBox(QTr("Colontitles"), this);
    PageNumberBox = Check("PageNumberBox", QT_TR_NOOP("Page Number"));
    PrintDateBox = Check("PrintDateBox", QT_TR_NOOP("Print Date"));
    AtTopButton = new QRadioButton(QTr("At top"), titles);
    AtTopButton->setObjectName("AtTopButton");
    AtBottomButton = new QRadioButton(QTr("At bottom"), titles);
    AtBottomButton->setObjectName("AtBottomButton");
    auto* titleLayout = new QVBoxLayout(titles);
    for (QWidget* w :
         std::initializer_list<QWidget*>{PageNumberBox, PrintDateBox, AtTopButton, AtBottomButton})
        titleLayout->addWidget(w);

    auto* ok = new QPushButton(QTr("OK"), this);
    ok->setObjectName("BtnOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QTr("Cancel"), this);
    cancel->setObjectName("BtnCancel");
    auto* printer = new QPushButton(QTr("Printer Setup..."), this);
    printer->setObjectName("BtnPrinterSetup");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(printer, &QPushButton::clicked, this, [this] {
        if (PrinterSetup)
            PrinterSetup();
    });
    for (QCheckBox* box : {FitWidthBox, PageNumberBox, PrintDateBox})
        connect(box, &QCheckBox::clicked, this, &TPageSetupDlg::ApplyEnabling);

    auto* options = new QVBoxLayout;
    options->addWidget(FitWidthBox);
    // Under the box it depends on.
    auto* change = new QHBoxLayout;
    change->addSpacing(20);
    change->addWidget(ChangeWidthsBox, 1);
    options->addLayout(change);
    options->addWidget(OptimalWidthsBox);
    options->addWidget(StretchLinesBox);
    options->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(margins);
    top->addLayout(options, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printer);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(titles);
    layout->addLayout(buttons);
}

QDoubleSpinBox* TPageSetupDlg::MarginField(const char* name) {
    auto* field = new QDoubleSpinBox(this);
    field->setObjectName(name);
    field->setRange(0, MaxMargin);
    field->setDecimals(2);
    field->setSingleStep(0.1);
    field->setSuffix(QStringLiteral(" mm"));
    return field;
}

QCheckBox* TPageSetupDlg::Check(const char* name, const char* caption) {
    auto* box = new QCheckBox(QTr(caption), this);
    box->setObjectName(name);
    return box;
}

void TPageSetupDlg::ApplyEnabling() {
    ChangeWidthsBox->setEnabled(FitWidthBox->isChecked());
    const bool titles = PageNumberBox->isChecked() || PrintDateBox->isChecked();
    AtTopButton->setEnabled(titles);
    AtBottomButton->setEnabled(titles);
}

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
    options.MarginLeft = RoundMargin(LeftEdit->value());
    options.MarginRight = RoundMargin(RightEdit->value());
    options.MarginTop = RoundMargin(TopEdit->value());
    options.MarginBottom = RoundMargin(BottomEdit->value());
    settings.PrintPageNumber = PageNumberBox->isChecked();
    settings.PrintCurrentDate = PrintDateBox->isChecked();
    settings.ColontitlesAtTop = AtTopButton->isChecked();
}

void TPageSetupDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    LeftEdit->setFocus();
    LeftEdit->selectAll();
}
