/*
 * Drives one print run page by page. Begin opens the painter on the printer, or on a PDF file
 * output when the printer targets a named PDF file. PrintNext paints one page per call, Finish
 * ends painting and commits the PDF, and Cancel drops the output. The first failure sets Failed
 * and Failure, after which PrintNext and Finish stop at once.
 */
#include "app/print/PrintJob.h"

#include "app/print/GridPrinter.h"

#include <QPrinter>

#include <algorithm>

// Clamps the range to the rendering: first 0 and last 9 on a 3-page rendering give First 1 and
// Last 3. A range that ends before it begins leaves Next past Last, so no page prints.
TPrintJob::TPrintJob(const TGridPrinter& grid, QPrinter& printer, int first, int last)
    : Grid(grid), Printer(printer), First(std::max(first, 1)), Last(std::min(last, grid.PageCount())),
      Next(First) {}

TPrintJob::~TPrintJob() {
    Cancel();
}

bool TPrintJob::Fail(const std::string& reason) {
    Failed = true;
    Failure = Pdf ? Printer.outputFileName().toStdString() + "\n" + reason : reason;
    return false;
}

bool TPrintJob::Begin() {
    Printer.setFullPage(true);
    Device = &Printer;
    if (Printer.outputFormat() == QPrinter::PdfFormat && !Printer.outputFileName().isEmpty()) {
        Pdf = std::make_unique<TPdfFileOutput>();
        std::string error;
        if (!Pdf->Open(Printer.outputFileName().toStdString(), Printer.pageLayout(), Printer.resolution(),
                       Printer.docName(), Printer.creator(), error))
            return Fail(error);
        Device = &Pdf->Device();
    }
    if (!Painter.begin(Device))
        return Fail({});
    return true;
}

std::optional<int> TPrintJob::PrintNext() {
    if (Failed || !Painter.isActive() || Next > Last)
        return std::nullopt;
    // Beginning the painter opens the first page; each later page needs newPage before it is
    // painted.
    if (Next > First && !Device->newPage()) {
        Fail({});
        return std::nullopt;
    }
    Painter.resetTransform();
    // Maps the rendering's units to device pixels, so PaintPage draws the same page at any
    // resolution.
    Painter.scale(Device->logicalDpiX() / TGridPrinter::UnitsPerInch,
                  Device->logicalDpiY() / TGridPrinter::UnitsPerInch);
    Grid.PaintPage(Painter, Next - 1);
    ++Next;
    // For pages 1 to 4, after page 2 Next is 3, giving 2 * 100 / 4 = 50.
    return (Next - First) * 100 / std::max(Last - First + 1, 1);
}

bool TPrintJob::Finish() {
    if (Failed)
        return false;
    if (Painter.isActive() && !Painter.end())
        return Fail({});
    std::string error;
    if (Pdf && !Pdf->Commit(error))
        return Fail(error);
    Pdf.reset();
    return true;
}

void TPrintJob::Cancel() {
    if (!Painter.isActive())
        return;
    // Only a real printer is aborted; a PDF output is dropped by the reset below without Commit.
    if (!Pdf)
        Printer.abort();
    Painter.end();
    Pdf.reset();
}

bool PrintPages(const TGridPrinter& grid, QPrinter& printer, int first, int last) {
    TPrintJob job(grid, printer, first, last);
    if (!job.Begin())
        return false;
    while (job.PrintNext()) {
    }
    return job.Finish();
}
