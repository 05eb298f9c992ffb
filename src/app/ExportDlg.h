#pragma once

#include "app/ProgressDlg.h"
#include "output/ExportJob.h"

// "Exporting database...": runs one export on a worker thread of its own.
class TExportDlg : public TProgressDlg {
    Q_OBJECT
public:
    explicit TExportDlg(QWidget* parent = nullptr);

    // Shows the window modally while job runs on the worker, its progress and stop request this
    // window's, and returns its outcome once the worker has ended.
    TExportOutcome Run(TExportJob& job);
};
