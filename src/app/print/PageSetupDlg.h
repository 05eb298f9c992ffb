#pragma once

#include "app/print/PrintOptions.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The page setup window: margins, the grid printer's options and where the page number and date
// go. Fill puts the settings into the controls, Apply takes them back after OK; Cancel changes
// nothing.
class TPageSetupDlg : public QDialog {
    Q_OBJECT
public:
    // printerSetup runs the printer's own page dialog.
    explicit TPageSetupDlg(std::function<void()> printerSetup, QWidget* parent = nullptr);

    void Fill(const TPrintOptions& options, const PrintSettings& settings);
    void Apply(TPrintOptions& options, PrintSettings& settings) const;
    // The margin fields, in millimetres.
    QMarginsF Margins() const;
    void SetMargins(const QMarginsF& millimetres);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void TranslateForm();
    QDoubleSpinBox* MarginField(const char* name);
    QCheckBox* Check(const char* name);
    void ApplyEnabling();

    std::function<void()> PrinterSetup;
    QGroupBox* MarginsGroup;
    QGroupBox* TitlesGroup;
    QLabel* LeftLabel;
    QLabel* RightLabel;
    QLabel* TopLabel;
    QLabel* BottomLabel;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QPushButton* BtnPrinterSetup;
    QDoubleSpinBox* LeftEdit;
    QDoubleSpinBox* RightEdit;
    QDoubleSpinBox* TopEdit;
    QDoubleSpinBox* BottomEdit;
    QCheckBox* FitWidthBox;
    QCheckBox* ChangeWidthsBox;
    QCheckBox* OptimalWidthsBox;
    QCheckBox* StretchLinesBox;
    QCheckBox* PageNumberBox;
    QCheckBox* PrintDateBox;
    QRadioButton* AtTopButton;
    QRadioButton* AtBottomButton;
};
