#pragma once

#include <string>

#include "output/Export.h"
#include "output/ZipThread.h"

// One archiving run as both front ends run it: the check of the target, the archive opened for it,
// and its end, closed or abandoned.

struct TArchiveRequest {
    std::string Target;
    // The open catalogue, which is never written over.
    std::string CataloguePath;
};

// How Open treats the target.
struct TArchiveOpening {
    // An existing target is replaced by a new archive rather than added to.
    bool Replace = false;
    bool PreserveDirs = true;
};

struct TArchiveOutcome {
    TZipRunResult Run;
    // The run failed before it stored anything: the archive was dropped, an earlier one kept as it was.
    bool Abandoned = false;
    bool Closed = false;
    // The run's failure made the archive unusable, so the failure to close repeats it.
    bool Broken = false;
    // When not Closed (and not Abandoned): why, translated.
    std::string CloseError;

    // The files added and missing, translated at each call.
    std::string Summary() const { return ZipRunSummary(Run); }
};

class TArchiveJob {
public:
    explicit TArchiveJob(TArchiveRequest request) : Request(std::move(request)) {}

    // The catalogue as target; adding to a file that is no Zip archive is refused by Open.
    TTargetRefusal Refusal() const;
    // Creates the archive, or opens an existing one for adding unless how.Replace; false with error set.
    bool Open(const TArchiveOpening& how, std::string& error);
    // The archive Open opened, for the run of RunZipJob or a TZipThread.
    TZipArchive& Archive() { return Zip; }
    // Ends the archive after run: dropped when nothing was stored of a failed run, else closed.
    TArchiveOutcome Finish(const TZipRunResult& run);

private:
    TArchiveRequest Request;
    TZipArchive Zip;
};
