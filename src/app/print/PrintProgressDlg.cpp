/*
 * Runs a print job's pages as the steps of the shared progress window.
 */
#include "app/print/PrintProgressDlg.h"

#include "app/QtText.h"
#include "app/print/PrintJob.h"

TPrintProgressDlg::TPrintProgressDlg(QWidget* parent)
    : TProgressDlg(parent, "PrintProgressDlg", "PrintProgress", QT_TR_NOOP("Printing...")) {}

bool TPrintProgressDlg::Run(TPrintJob& job) {
    return RunSteps([&job] { return job.PrintNext(); });
}
