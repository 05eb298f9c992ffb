#pragma once

#include "app/print/GridPrinter.h"
#include "app/print/PrintOptions.h"

#include <QObject>

#include <functional>
#include <memory>

class QDialog;
class QPrinter;
class QWidget;
class TGridPropertyStore;
class TPageSetupDlg;
class TPreviewForm;
class TSongsGridView;

// The tablature list as shown, for printing: its visible columns in display order with their
// headings and widths, its rows, font and colours.
TGridPrintSource ListPrintSource(const TSongsGridView& grid, bool sqlMode);

// Printing of the tablature list for the main window: the printer kept for the run, the options
// kept with the list's layout, the preview and page setup windows made at their first use and
// reused. Main thread only.
class TListPrinting : public QObject {
    Q_OBJECT
public:
    struct TSteps {
        std::function<TGridPrintSource()> Source;
        // Clears the list's multiple selection.
        std::function<void()> ClearSelection;
        // Runs a dialog modally; exec when empty.
        std::function<int(QDialog&)> RunModal;
    };

    // settings: the page-number, date and position settings, which the page setup changes.
    TListPrinting(PrintSettings& settings, const TGridPropertyStore* store, TSteps steps, QWidget* owner);
    ~TListPrinting() override;

    // The list laid out on pages with the settings of the moment, the titles composed afresh.
    std::shared_ptr<const TGridPrinter> Render();
    // The print dialog, then the list on the chosen printer.
    void Print();
    // The preview window, modally.
    void Preview();
    // The page setup window; true when it was left with OK.
    bool PageSetup();
    // The print dialog offering the rendering's pages, then the chosen ones printed.
    void PrintRendering(const TGridPrinter& grid);

    QPrinter& Printer();

    TPrintOptions Options;

private:
    int RunModal(QDialog& dialog);
    void PrintPagesShowingProgress(const TGridPrinter& grid, int first, int last);
    void ApplyPaper();
    void KeepPaper();
    void PrinterSetup();

    PrintSettings& Settings;
    const TGridPropertyStore* Store;
    TSteps Steps;
    QWidget* Owner;
    std::unique_ptr<QPrinter> PrinterObject;
    TPreviewForm* PreviewWindow = nullptr;
    TPageSetupDlg* PageSetupWindow = nullptr;
};
