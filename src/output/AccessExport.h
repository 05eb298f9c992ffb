#pragma once

#include <cstdint>
#include <string>

#include "output/Export.h"
#include "output/SiblingTemp.h"

// The MS Access export: the empty database "db.mdb" held by the data file "Quiravel.dat" in the
// data folder is put at the target, then the rows are appended to its table "tablatures".

// Progress is reported, and a stop request honoured, after every this many records.
constexpr int64_t AccessProgressStep = 50;

struct TAccessExportResult : TExportResult {
    // The template database could not be put in place; Message is the translated "Cannot create
    // file" text with its cause.
    bool TemplateFailed = false;
    // Values that did not fit their column: texts over 255 UTF-16 units, cut there; numbers
    // outside the 32-bit range, set to its nearest end.
    int64_t CutValues = 0;
};

// The whole Access export: the template from dataFile and the rows of source go into a temporary
// file beside target, which replaces target once complete (after a stop too, with the rows so far).
// A target that is options.CataloguePath is refused before anything is written. On any failure
// target is left as it was.
//
// Thread safety: runs on the calling thread; options.Stop may be set from any thread.
TAccessExportResult ExportAccess(const std::string& dataFile, TExportRowSource& source,
                                 const std::string& target, const TExportOptions& options);

// The same in two steps, so that a window can check the target and the template before it shows
// its progress: Prepare puts the template into a temporary file beside target, Run appends the rows
// and puts the file in target's place. Dropped without Run, the temporary file goes.
class TAccessExportFile {
public:
    // False with refusal filled as ExportAccess would return it: the catalogue as target, or the
    // template not put in place.
    bool Prepare(const std::string& dataFile, const std::string& target, const TExportOptions& options,
                 TAccessExportResult& refusal);
    // Thread safety: may run on another thread than Prepare, one at a time.
    TAccessExportResult Run(TExportRowSource& source, const TExportOptions& options);

private:
    std::string Path;
    TSiblingTemp Temp;
};

// DataFolder()/Quiravel.dat.
std::string AccessDataFile();

// The two steps of the export, for tests and measurements; callers use ExportAccess.
//
// Extracts the template database from dataFile to target, replacing a file there only once the
// whole entry was read and checked. False with the translated text to show ("Cannot create file"
// with the name, then the cause) when the data file lacks a sound template or target cannot be
// written.
bool CopyAccessTemplate(const std::string& dataFile, const std::string& target, std::string& error);

// Appends every row of source to the table of the database at target, just made by
// CopyAccessTemplate. A stop request ends it like a finished export with the rows so far. On
// failure the file holds the empty table (none of the rows) and Message the failure's own text.
//
// Thread safety: runs on the calling thread; options.Stop may be set from any thread.
TAccessExportResult ExportAccessRows(TExportRowSource& source, const std::string& target,
                                     const TExportOptions& options);

// The translated notice of values that had to be cut, for a count above 0.
std::string CutValuesText(int64_t count);
