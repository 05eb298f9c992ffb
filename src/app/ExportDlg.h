#pragma once

#include "app/ProgressDlg.h"
#include "output/Export.h"

#include <functional>

// "Exporting database...": runs one export on a worker thread of its own.
class TExportDlg : public TProgressDlg {
    Q_OBJECT
public:
    explicit TExportDlg(QWidget* parent = nullptr);

    using TExportRun = std::function<TExportResult(const TExportOptions&)>;
    // Shows the window modally while exportRows runs on the worker with options, whose progress and
    // stop request become this window's, and returns its result once the worker has ended. A
    // failure thrown by exportRows is a result that is not Ok, with its message.
    TExportResult Run(const TExportRun& exportRows, TExportOptions options);
};
