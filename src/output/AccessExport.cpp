/*
 * Makes the MS Access export in two steps. First the template database entry is extracted from the
 * zipped data file; then TJetWriter appends the rows to the table "tablatures". ExportAccess runs
 * both steps through TAccessExportFile. Prepare refuses the catalogue as target and puts the
 * template into a temporary file beside the target. Run writes the rows into that file and moves
 * it over the target only when the writing succeeded.
 */
#include "output/AccessExport.h"

#include <cmath>
#include <vector>

#include "base/DataFolder.h"
#include "base/FillText.h"
#include "base/Translate.h"
#include "output/JetWriter.h"
#include "output/SiblingTemp.h"
#include "output/ZipArchive.h"

namespace {

constexpr const char* TemplateEntry = "db.mdb";

// The table's columns in the order of the values of one row.
std::vector<TJetExpectedColumn> TableColumns() {
    // RowValues fills value i for column i of this list, so the two must change together.
    return {{"title", JetTypeText},    {"artist", JetTypeText},  {"album", JetTypeText},
            {"tabyear", JetTypeLong},  {"music", JetTypeText},   {"words", JetTypeText},
            {"filename", JetTypeText}, {"filesize", JetTypeLong}};
}

void RowValues(const TExportRow& row, TJetValue* values) {
    values[0] = TJetValue::OfText(row.Title);
    values[1] = TJetValue::OfText(row.Artist);
    values[2] = TJetValue::OfText(row.Album);
    // A missing year is stored as a default TJetValue rather than as a number.
    values[3] = row.Year ? TJetValue::OfLong(*row.Year) : TJetValue{};
    values[4] = TJetValue::OfText(row.Music);
    values[5] = TJetValue::OfText(row.Words);
    values[6] = TJetValue::OfText(row.FileName);
    values[7] = TJetValue::OfLong(row.FileSize);
}

// Reports progress; true when a stop was requested.
bool ProgressStep(const TExportOptions& options, const TExportResult& result) {
    if (options.Progress) {
        // A total of 0 or less reports 100 and avoids a division by zero; 120 of 400 gives 30.
        const int percent = result.Total <= 0
                                ? 100
                                : static_cast<int>(std::lround(static_cast<double>(result.Written) * 100.0 /
                                                               static_cast<double>(result.Total)));
        options.Progress(percent, result.Written, result.Total);
    }
    // A null Stop never stops the export.
    return options.Stop && options.Stop->load();
}

} // namespace

std::string AccessDataFile() {
    return DataFolder() + "/Quiravel.dat";
}

bool CopyAccessTemplate(const std::string& dataFile, const std::string& target, std::string& error) {
    std::string cause;
    if (ExtractZipEntry(dataFile, TemplateEntry, target, cause))
        return true;
    error = FillText(Tr("Cannot create file \"%s\""), {target}) + "\n" + cause;
    return false;
}

TAccessExportResult ExportAccessRows(TExportRowSource& source, const std::string& target,
                                     const TExportOptions& options) {
    TAccessExportResult result;
    try {
        TJetWriter writer("tablatures", TableColumns());
        writer.Open(target);
        result.Total = source.Total();
        TExportRow row;
        // Eight values, one for each column of TableColumns.
        TJetValue values[8];
        while (source.Next(row)) {
            RowValues(row, values);
            writer.Append(values);
            ++result.Written;
            // Progress is reported, and Stop checked, only after every 50th row. With 120 rows
            // that happens at 50 and 100, and a stop set after row 100 is never seen.
            if (result.Written % AccessProgressStep == 0 && ProgressStep(options, result)) {
                result.Stopped = true;
                break;
            }
        }
        // Finish also runs after a stop, so the file holds a complete table with the rows so far
        // and Ok is true.
        writer.Finish();
        result.CutValues = writer.CutValues();
        result.Ok = true;
    } catch (const std::exception& e) {
        result.Message = e.what();
    }
    return result;
}

bool TAccessExportFile::Prepare(const std::string& dataFile, const std::string& target,
                                const TExportOptions& options, TAccessExportResult& refusal) {
    // Cleared, so flags from an earlier use of refusal do not carry over.
    refusal = {};
    refusal.Message = CatalogueRefusal(target, options.CataloguePath);
    if (!refusal.Message.empty()) {
        refusal.SameAsCatalogue = true;
        return false;
    }
    Path = ResolveTarget(target);
    std::string cause;
    // A failure in either creating the temporary file or extracting into its descriptor removes
    // the temporary file. The message names target as the caller gave it, not the resolved Path.
    if (!Temp.Create(Path, cause) || !ExtractZipEntryTo(dataFile, TemplateEntry, Temp.Fd(), target, cause)) {
        Temp.Remove();
        refusal.TemplateFailed = true;
        refusal.Message = FillText(Tr("Cannot create file \"%s\""), {target}) + "\n" + cause;
        return false;
    }
    return true;
}

TAccessExportResult TAccessExportFile::Run(TExportRowSource& source, const TExportOptions& options) {
    // Requires a successful Prepare, which made Temp and Path.
    TAccessExportResult result = ExportAccessRows(source, Temp.Path(), options);
    std::string error;
    // A stopped run is Ok and so is moved into place too; a failed move turns the result into a
    // failure.
    if (result.Ok && !Temp.MoveOver(Path, error)) {
        result.Ok = false;
        result.Message = error;
    }
    return result;
}

TAccessExportResult ExportAccess(const std::string& dataFile, TExportRowSource& source,
                                 const std::string& target, const TExportOptions& options) {
    TAccessExportFile file;
    TAccessExportResult refusal;
    if (!file.Prepare(dataFile, target, options, refusal))
        return refusal;
    return file.Run(source, options);
}

// TrN picks the singular or plural text by count.
std::string CutValuesText(int64_t count) {
    return FillText(TrN("%d value did not fit its Access column and was cut.",
                        "%d values did not fit their Access columns and were cut.", count),
                    {std::to_string(count)});
}
