#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "browse/QueryComposer.h"
#include "output/AccessExport.h"
#include "output/CatalogueExportSource.h"
#include "output/Export.h"

// One export of the tablature list as both front ends run it: the checks of the target, the rows,
// the file and the texts that report the run.

struct TExportRequest {
    // Empty for the MS Access database, which is no TExportKind: it is written by an export of its own.
    std::optional<TExportKind> Kind;
    std::string Target;
    // The open catalogue, which is never written over.
    std::string CataloguePath;
    // The code page of an Excel worksheet's texts; "" for that of the interface language.
    std::string CodePage;
    TListQuery List;
};

struct TExportOutcome {
    bool Ok = false;
    bool Stopped = false;
    int64_t Written = 0;
    // When not Ok: the whole translated text of the failure.
    std::string Error;
    // When Ok: the worksheet's row limit, or values cut to fit the database's columns; may be empty.
    std::string Notice;

    // When Ok: the count written, said to be stopped after a stop request; translated at each call.
    std::string Summary() const;
};

// Thread safety: Run may run on another thread than the rest, one call at a time.
class TExportJob {
public:
    explicit TExportJob(TExportRequest request) : Request(std::move(request)) {}

    // Why the target may not be written: it is read-only, or it is the catalogue. Run refuses the
    // catalogue again, as the failure of its outcome.
    TTargetRefusal Refusal() const;
    // Prepares the list's rows on db; false with error set to the text to show.
    bool OpenRows(TCatalogueConnection& db, std::string& error);
    // The MS Access database only: puts its template in place, so that a window reports this failure
    // before it shows its progress; false with error set to the text to show. Run does it otherwise.
    bool PrepareFile(std::string& error);
    // Writes the rows opened by OpenRows with the progress and stop request of options.
    TExportOutcome Run(TExportOptions options);

private:
    TExportOutcome Outcome(const TExportResult& result) const;
    TExportOutcome RunAccess(const TExportOptions& options);

    TExportRequest Request;
    std::optional<TCatalogueExportSource> Rows;
    TAccessExportFile AccessFile;
    bool FilePrepared = false;
};
