/*
 * Runs one export of the tablature list: it checks the target, opens the rows on a catalogue
 * connection, writes them through the chosen writer or the Access database file, and turns the
 * result or any exception into a TExportOutcome with translated texts. OpenRows must succeed
 * before Run, which reads the opened rows. PrepareFile may run first for the Access database;
 * FilePrepared records its success, so that RunAccess prepares the file only when it has not been
 * prepared yet.
 */
#include "output/ExportJob.h"

#include <exception>

#include "base/FillText.h"
#include "base/Translate.h"

namespace {

// The outcome keeps Ok false, Stopped false and Written 0; only Error is set.
TExportOutcome Failure(std::string error) {
    TExportOutcome outcome;
    outcome.Error = std::move(error);
    return outcome;
}

} // namespace

// TrN picks the singular or plural form by Written, and FillText puts the count in it; Written 1
// gives "1 tablature exported.".
std::string TExportOutcome::Summary() const {
    const std::string count = std::to_string(Written);
    if (Stopped)
        return FillText(
            TrN("Export stopped: %d tablature written.", "Export stopped: %d tablatures written.", Written),
            {count});
    return FillText(TrN("%d tablature exported.", "%d tablatures exported.", Written), {count});
}

TTargetRefusal TExportJob::Refusal() const {
    // Tested first, so a target that is both read-only and the catalogue is refused as read-only;
    // with neither refusal the default TTargetRefusal is returned.
    if (IsReadOnlyTarget(Request.Target))
        return {TTargetRefusal::ReadOnly, ReadOnlyTargetText(Request.Target)};
    std::string text = CatalogueRefusal(Request.Target, Request.CataloguePath);
    if (!text.empty())
        return {TTargetRefusal::Catalogue, std::move(text)};
    return {};
}

bool TExportJob::OpenRows(TCatalogueConnection& db, std::string& error) {
    try {
        // Only EDatabaseError is turned into a text here; an earlier set of rows is replaced.
        Rows.emplace(db, Request.List.Sql, Request.List.UnsortedSql);
        return true;
    } catch (const EDatabaseError& e) {
        error = ExportFailureText(Request.Target, e.what());
        return false;
    }
}

bool TExportJob::PrepareFile(std::string& error) {
    TExportOptions options;
    options.CataloguePath = Request.CataloguePath;
    TAccessExportResult refusal;
    // FilePrepared keeps the result, so a later Run does not prepare a file that is already
    // prepared.
    FilePrepared = AccessFile.Prepare(AccessDataFile(), Request.Target, options, refusal);
    if (!FilePrepared)
        error = refusal.Message;
    return FilePrepared;
}

TExportOutcome TExportJob::Run(TExportOptions options) {
    // The request's path and code page override whatever the caller put in options.
    options.CataloguePath = Request.CataloguePath;
    options.CodePage = Request.CodePage;
    try {
        // No Kind means the MS Access database, which has a writer of its own.
        if (!Request.Kind)
            return RunAccess(options);
        return Outcome(ExportCatalogue(*Rows, *Request.Kind, Request.Target, options));
    } catch (const std::exception& e) {
        return Failure(ExportFailureText(Request.Target, e.what()));
    }
}

TExportOutcome TExportJob::RunAccess(const TExportOptions& options) {
    std::string error;
    if (!FilePrepared && !PrepareFile(error))
        return Failure(error);
    TAccessExportResult result = AccessFile.Run(*Rows, options);
    // On success with at least one value cut, the cut-values text replaces the result's own
    // message, which becomes the Notice.
    if (result.Ok && result.CutValues > 0)
        result.Message = CutValuesText(result.CutValues);
    return Outcome(result);
}

// Refusals carry their whole text; other failures their own cause.
TExportOutcome TExportJob::Outcome(const TExportResult& result) const {
    if (result.SameAsCatalogue)
        return Failure(result.Message);
    if (!result.Ok)
        return Failure(ExportFailureText(Request.Target, result.Message));
    TExportOutcome outcome;
    outcome.Ok = true;
    outcome.Stopped = result.Stopped;
    outcome.Written = result.Written;
    outcome.Notice = result.Message;
    return outcome;
}
