/*
 * Runs one archiving job on a TZipThread while the progress window is shown, and hands back the
 * thread's result once the worker has ended.
 */
#include "app/ZipDlg.h"

#include "app/QtText.h"

TZipDlg::TZipDlg(QWidget* parent)
    : TProgressDlg(parent, "ZipDlg", "ZipProgress", QT_TR_NOOP("Adding files to archive...")) {}

TZipRunResult TZipDlg::Run(TZipArchive& archive, TZipJob job) {
    const bool single = job.Mode == TZipMode::Current;
    TZipThread worker(
        archive, std::move(job),
        [this, single](int done, int total) {
            if (!single)
                ShowProgressFromWorker(ZipPercent(done, total));
        },
        [this] { WorkerEnded(); });
    // The three steps capture worker by reference, so none of them may be kept past this call.
    RunWorker({[&] { worker.Start(); }, [&] { worker.RequestStop(); }, [&] { worker.Wait(); }});
    return worker.Result();
}
