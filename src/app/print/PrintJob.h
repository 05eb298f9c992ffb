#pragma once

#include "app/print/PdfFileOutput.h"

#include <QPainter>

#include <memory>
#include <optional>
#include <string>

class QPagedPaintDevice;
class QPrinter;
class TGridPrinter;

// One printing run of a rendering, a page at a time, so that a progress window can follow it and
// stop it between pages. A printer set to a PDF file writes the file beside its target first (see
// TPdfFileOutput); other printers get the pages directly. Main thread only.
class TPrintJob {
public:
    // Pages first to last, counted from 1, kept within the rendering's pages.
    TPrintJob(const TGridPrinter& grid, QPrinter& printer, int first, int last);
    ~TPrintJob();
    TPrintJob(const TPrintJob&) = delete;
    TPrintJob& operator=(const TPrintJob&) = delete;

    // False with Error when the output cannot be started.
    bool Begin();
    // Prints the next page and returns the percentage printed; none once every page is printed or
    // a page failed.
    std::optional<int> PrintNext();
    // Ends the output; a PDF file takes its target's place. False with Error.
    bool Finish();
    // Ends the output without putting it in place: a printer drops the job, a PDF target stays as
    // it was.
    void Cancel();
    // Translated, with the file name when a PDF file failed.
    const std::string& Error() const { return Failure; }

private:
    bool Fail(const std::string& reason);

    const TGridPrinter& Grid;
    QPrinter& Printer;
    int First, Last, Next;
    std::unique_ptr<TPdfFileOutput> Pdf;
    QPagedPaintDevice* Device = nullptr;
    QPainter Painter;
    bool Failed = false;
    std::string Failure;
};

// Prints the pages first to last (from 1) of the rendering on printer without a progress window;
// false when the output fails.
bool PrintPages(const TGridPrinter& grid, QPrinter& printer, int first, int last);
