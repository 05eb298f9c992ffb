#pragma once

#include "app/ProgressDlg.h"
#include "output/ZipThread.h"

// "Adding files to archive...": adds the files of one archiving run on a TZipThread.
class TZipDlg : public TProgressDlg {
    Q_OBJECT
public:
    explicit TZipDlg(QWidget* parent = nullptr);

    // Shows the window modally while the job's files are added to archive (open; the caller
    // closes it), and returns what the run did once the worker has ended.
    TZipRunResult Run(TZipArchive& archive, TZipJob job);
};
