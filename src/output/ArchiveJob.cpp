/*
 * Wraps one TZipArchive through a run: Refusal checks for the catalogue as target, Open adds to or
 * creates the archive, and Finish abandons or closes it.
 */
#include "output/ArchiveJob.h"

#include <sys/stat.h>

TTargetRefusal TArchiveJob::Refusal() const {
    std::string text = CatalogueRefusal(Request.Target, Request.CataloguePath);
    if (text.empty())
        return {};
    return {TTargetRefusal::Catalogue, std::move(text)};
}

bool TArchiveJob::Open(const TArchiveOpening& how, std::string& error) {
    struct stat st {};
    const bool exists = ::stat(Request.Target.c_str(), &st) == 0;
    Zip.SetPreserveDirs(how.PreserveDirs);
    // A missing target is always created; an existing one is added to unless Replace.
    const bool opened =
        exists && !how.Replace ? Zip.OpenForAdding(Request.Target) : Zip.Create(Request.Target);
    if (!opened)
        error = Zip.LastError();
    return opened;
}

TArchiveOutcome TArchiveJob::Finish(const TZipRunResult& run) {
    TArchiveOutcome outcome;
    outcome.Run = run;
    // A failed run that stored nothing is abandoned, not closed.
    if (run.Failed && run.Added == 0) {
        Zip.Abandon();
        outcome.Abandoned = true;
        return outcome;
    }
    // Usable is read before Close.
    outcome.Broken = !Zip.Usable();
    outcome.Closed = Zip.Close();
    if (!outcome.Closed)
        outcome.CloseError = Zip.LastError();
    return outcome;
}
