/*
 * Runs one export job on a thread of its own while TProgressDlg::RunWorker shows the window. The
 * three functions start the thread, set the stop flag the job sees through options.Stop, and join
 * the thread. The worker reports progress through ShowProgressFromWorker and writes outcome, which
 * is returned afterwards.
 */
#include "app/ExportDlg.h"

#include "app/QtText.h"

#include <atomic>
#include <thread>

TExportDlg::TExportDlg(QWidget* parent)
    : TProgressDlg(parent, "ExportDlg", "ExportProgress", QT_TR_NOOP("Exporting database...")) {}

TExportOutcome TExportDlg::Run(TExportJob& job) {
    std::atomic<bool> stop{false};
    TExportOptions options;
    options.Stop = &stop;
    options.Progress = [this](int percent, int64_t, int64_t) { ShowProgressFromWorker(percent); };
    TExportOutcome outcome;
    std::thread worker;
    RunWorker({[&] {
                   worker = std::thread([&] {
                       outcome = job.Run(options);
                       WorkerEnded();
                   });
               },
               [&] { stop = true; },
               [&] {
                   if (worker.joinable())
                       worker.join();
               }});
    return outcome;
}
