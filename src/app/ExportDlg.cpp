#include "app/ExportDlg.h"

#include "app/QtText.h"

#include <atomic>
#include <exception>
#include <thread>

namespace {

TExportResult Guarded(const TExportDlg::TExportRun& exportRows, const TExportOptions& options) {
    try {
        return exportRows(options);
    } catch (const std::exception& e) {
        TExportResult failed;
        failed.Message = e.what();
        return failed;
    }
}

} // namespace

TExportDlg::TExportDlg(QWidget* parent)
    : TProgressDlg(parent, "ExportDlg", "ExportProgress", QT_TR_NOOP("Exporting database...")) {}

TExportResult TExportDlg::Run(const TExportRun& exportRows, TExportOptions options) {
    std::atomic<bool> stop{false};
    options.Stop = &stop;
    options.Progress = [this](int percent, int64_t, int64_t) { ShowProgressFromWorker(percent); };
    TExportResult result;
    std::thread worker;
    RunWorker({[&] {
                   worker = std::thread([&] {
                       result = Guarded(exportRows, options);
                       WorkerEnded();
                   });
               },
               [&] { stop = true; },
               [&] {
                   if (worker.joinable())
                       worker.join();
               }});
    return result;
}
