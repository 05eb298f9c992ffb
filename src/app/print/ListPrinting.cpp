/*
 * Connects the tablature list to printing: ListPrintSource takes a snapshot of the list's visible
 * columns, rows and colours, and TListPrinting turns such a snapshot into a TGridPrinter rendering
 * for printing, preview and page setup. Options holds the paper, margins and layout switches.
 * ApplyPaper copies them into the printer before each rendering or printer dialog, and KeepPaper
 * copies the printer's layout back after a dialog is accepted. Printing renders first so that the
 * print dialog can offer the page count, then renders again only when that dialog changed the
 * paper or margins.
 */
#include "app/print/ListPrinting.h"

#include "app/QtText.h"
#include "app/WaitCursor.h"
#include "app/browse/ResultSetModel.h"
#include "app/browse/SongsGrid.h"
#include "app/print/PageSetupDlg.h"
#include "app/print/PreviewForm.h"
#include "app/print/PrintJob.h"
#include "app/print/PrintProgressDlg.h"

#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Sizes match when each side differs by less than half a unit, so small rounding from the
// point-to-unit conversion does not force a second rendering.
bool SamePaper(QSizeF a, QSizeF b) {
    return std::abs(a.width() - b.width()) < 0.5 && std::abs(a.height() - b.height()) < 0.5;
}

} // namespace

// Walks the header in visual order so that columns print as arranged on screen; the logical index
// found there selects the result-set column. For example, if column 2 was dragged to the front,
// visual 0 maps to logical 2 and that column prints first. Without a result-set model Rows stays
// empty, count is 0 and the source has no columns.
TGridPrintSource ListPrintSource(const TSongsGridView& grid, bool sqlMode) {
    TGridPrintSource source;
    if (const auto* model = qobject_cast<const TResultSetModel*>(grid.model()))
        source.Rows = model->ResultSet();
    const auto* header = static_cast<const TSortHeaderView*>(grid.horizontalHeader());
    const int count = source.Rows ? source.Rows->ColumnCount() : 0;
    for (int visual = 0; visual < count; ++visual) {
        const int logical = header->logicalIndex(visual);
        // Hidden columns, and logical indices outside the result set's column count, are left out.
        if (logical < 0 || logical >= count || grid.isColumnHidden(logical))
            continue;
        const QString field = QStr(source.Rows->ColumnName(logical));
        // A column whose result-set name is "title", in any case, prints the untitled placeholder
        // for empty values; in SQL mode no column does.
        source.Columns.push_back(
            {header->HeadingText(logical), logical, double(header->sectionSize(logical)),
             !sqlMode && field.compare(QLatin1String("title"), Qt::CaseInsensitive) == 0});
    }
    source.Font = grid.font();
    // Column widths are in the grid's logical pixels, so its horizontal DPI is what converts them
    // to inches.
    source.PixelsPerInch = grid.logicalDpiX();
    const TGridLayout& layout = grid.GridLayout();
    source.EvenRow = QColor::fromRgb(layout.EvenRowColor);
    source.OddRow = QColor::fromRgb(layout.OddRowColor);
    source.Text = QColor::fromRgb(layout.TextColor);
    source.Untitled = QTr("<untitled>");
    return source;
}

TListPrinting::TListPrinting(PrintSettings& settings, const TGridPropertyStore* store, TSteps steps,
                             QWidget* owner)
    : QObject(owner), Settings(settings), Store(store), Steps(std::move(steps)), Owner(owner) {}

TListPrinting::~TListPrinting() = default;

QPrinter& TListPrinting::Printer() {
    // Made on first use and kept, so choices made in the printer's dialogs last for later runs.
    if (!PrinterObject)
        PrinterObject = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *PrinterObject;
}

int TListPrinting::RunModal(QDialog& dialog) {
    // When Steps.RunModal is set it runs the dialog in place of exec, and its result is returned
    // the same way.
    return Steps.RunModal ? Steps.RunModal(dialog) : dialog.exec();
}

// The printer takes the paper and margins of the options, so that its own dialogs show them.
void TListPrinting::ApplyPaper() {
    QPrinter& printer = Printer();
    if (Options.Paper.isValid())
        printer.setPageSize(Options.Paper);
    printer.setPageOrientation(Options.Orientation);
    // Any margins are allowed: the grid printer keeps within them on the whole paper.
    printer.setFullPage(true);
    // Margins are given in millimetres, the unit the options keep them in.
    printer.setPageMargins(MarginsOf(Options), QPageLayout::Millimeter);
}

// Paper and margins chosen in the printer's own dialogs become the options.
void TListPrinting::KeepPaper() {
    const QPageLayout layout = Printer().pageLayout();
    Options.Paper = layout.pageSize();
    Options.Orientation = layout.orientation();
    SetMargins(Options, layout.margins(QPageLayout::Millimeter));
}

std::shared_ptr<const TGridPrinter> TListPrinting::Render() {
    // ApplyPaper comes first so that PaperPoints reads the paper and orientation of the options,
    // not whatever the printer held before. Each call builds a new TGridPrinter from a fresh
    // source snapshot and freshly composed titles.
    ApplyPaper();
    return std::make_shared<const TGridPrinter>(Steps.Source(), Options, ComposePageTitles(Settings),
                                                PaperPoints(Printer()), PrintDateText());
}

void TListPrinting::Print() {
    std::shared_ptr<const TGridPrinter> grid;
    {
        // The wait cursor covers only the layout and is gone before the modal print dialog opens.
        TWaitCursor busy;
        grid = Render();
    }
    PrintRendering(*grid);
}

void TListPrinting::PrintRendering(const TGridPrinter& grid) {
    QPrinter& printer = Printer();
    // A range chosen for an earlier, longer list is not offered again.
    printer.setPrintRange(QPrinter::AllPages);
    // From 0 to 0 means no range, as the dialog's pages start at 1.
    printer.setFromTo(0, 0);
    QPrintDialog dialog(&printer, Owner);
    dialog.setObjectName("PrintDialog");
    // The dialog's pages count from 1, while PaintPage counts from 0.
    dialog.setMinMax(1, grid.PageCount());
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    // A paper or margins chosen in the dialog are kept, and the list laid out on them.
    const TPrintOptions before = Options;
    KeepPaper();
    // fresh keeps a new rendering alive until its pages are printed; otherwise the caller's
    // rendering is printed.
    std::shared_ptr<const TGridPrinter> fresh;
    const TGridPrinter* printed = &grid;
    // The printer's paper is converted from points to units by 720/72 = 10 before comparing; A4
    // portrait, about 595 by 842 points, becomes about 5950 by 8420 units.
    if (!(Options == before) ||
        !SamePaper(PaperPoints(printer) * (TGridPrinter::UnitsPerInch / 72), grid.PaperSize())) {
        TWaitCursor busy;
        fresh = Render();
        printed = fresh.get();
    }
    int first = 1, last = printed->PageCount();
    // fromPage 0 means no range was chosen. A toPage below fromPage is raised to it, so a range of
    // 5 to 3 prints page 5 alone.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        last = std::max(first, printer.toPage());
    }
    PrintPagesShowingProgress(*printed, first, last);
}

// A cancelled run ends quietly; a failed one says why.
void TListPrinting::PrintPagesShowingProgress(const TGridPrinter& grid, int first, int last) {
    // A failed Begin, or a failed Finish after all pages, both lead to the warning; a false Run
    // from the progress dialog cancels the job with no message.
    TPrintJob job(grid, Printer(), first, last);
    if (job.Begin()) {
        TPrintProgressDlg progress(Owner);
        if (!progress.Run(job)) {
            job.Cancel();
            return;
        }
        if (job.Finish())
            return;
    }
    QString text = QTr("The tablature list could not be printed.");
    // The job's reason, when there is one, goes on a second line.
    if (!job.Error().empty())
        text += "\n" + QStr(job.Error());
    QMessageBox box(QMessageBox::Warning, QTr("Print"), text, QMessageBox::Ok, Owner);
    box.setObjectName("PrintErrorBox");
    // Plain text keeps any angle brackets in the reason from being read as markup.
    box.setTextFormat(Qt::PlainText);
    RunModal(box);
}

void TListPrinting::Preview() {
    // The steps capture this, so the preview renders, prints and opens the page setup through the
    // same printer and Options.
    if (!PreviewWindow) {
        TPreviewSteps steps;
        steps.Render = [this] { return Render(); };
        steps.ClearSelection = Steps.ClearSelection;
        steps.PageSetup = [this] { return PageSetup(); };
        steps.Print = [this](const TGridPrinter& grid) { PrintRendering(grid); };
        PreviewWindow = new TPreviewForm(Store, std::move(steps), Owner);
    }
    RunModal(*PreviewWindow);
}

bool TListPrinting::PageSetup() {
    // The page setup opens over the preview while that is showing. The parent only takes effect
    // when the window is first created and is kept afterwards.
    QWidget* parent =
        PreviewWindow && PreviewWindow->isVisible() ? static_cast<QWidget*>(PreviewWindow) : Owner;
    if (!PageSetupWindow)
        PageSetupWindow = new TPageSetupDlg([this] { PrinterSetup(); }, parent);
    // Puts the options' paper into the printer, where the Printer Setup button starts from.
    ApplyPaper();
    PageSetupWindow->Fill(Options, Settings);
    if (RunModal(*PageSetupWindow) != QDialog::Accepted) {
        // On Cancel the options are written back into the printer, undoing paper changes made
        // through Printer Setup.
        ApplyPaper();
        return false;
    }
    // KeepPaper takes the paper and orientation chosen in Printer Setup; Apply then replaces its
    // margins with the fields' values, and ApplyPaper passes the result back to the printer.
    KeepPaper();
    PageSetupWindow->Apply(Options, Settings);
    ApplyPaper();
    return true;
}

// Opened from the page setup: starts from the margins in its fields and puts the ones chosen
// there back into them.
void TListPrinting::PrinterSetup() {
    QPrinter& printer = Printer();
    // Margins typed but not yet applied are put into the printer so that its dialog shows them.
    // Only the margins go back to the fields; paper and orientation stay in the printer until
    // KeepPaper.
    printer.setPageMargins(PageSetupWindow->Margins(), QPageLayout::Millimeter);
    QPageSetupDialog dialog(&printer, PageSetupWindow);
    dialog.setObjectName("PrinterSetupDialog");
    if (RunModal(dialog) == QDialog::Accepted)
        PageSetupWindow->SetMargins(printer.pageLayout().margins(QPageLayout::Millimeter));
}
