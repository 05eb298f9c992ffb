/*
 * Implements the export command. ReadExportRequest turns the options into a TExportRequest, and
 * the TExportJob is checked for a refused target. The catalogue is then opened and the job's rows
 * prepared. Finally the job runs with a progress bar and a stop flag tied to Ctrl+C. Usage errors
 * exit with ExitUsage; a failed or stopped job exits with ExitFailure.
 */
#include "base/FillText.h"
#include "base/Translate.h"
#include "browse/QueryComposer.h"
#include "cli/CliArgs.h"
#include "cli/CliCatalogue.h"
#include "cli/CliCommands.h"
#include "cli/CliProgress.h"
#include "output/ExportJob.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

// The columns of the tablature list, by which it may be sorted.
const char* const ListColumns[] = {"title", "artist",   "album",    "year",    "words",
                                   "music", "filename", "filesize", "filedate"};

TCliSyntax ExportSyntax() {
    return {"export",
            Tr("Usage: quiravel-cli export --db FILE --format xls|html|xml|mdb [OPTIONS] OUT"),
            Tr("Exports every tablature of the catalogue FILE to the file OUT, in the order of the tablature "
               "list: an Excel worksheet, an HTML page, an XML document or an MS Access database."),
            WithCommonOptions({
                {"--db", "FILE", Tr("the catalogue to export")},
                {"--format", "KIND", Tr("xls, html, xml or mdb")},
                {"--sort", "LIST",
                 Tr("the list order: columns, each optionally followed by asc or desc, such as \"artist "
                    "desc, title\" (default: title)")},
                {"--encoding", "CP",
                 Tr("code page of the texts of an Excel worksheet, such as cp1251 (default: that of the "
                    "language)")},
                {"--overwrite", "",
                 Tr("replace an existing MS Access database (files of the other formats are always "
                    "replaced)")},
            }),
            {Tr("An Excel worksheet holds at most 65536 rows; the tablatures after them are left out, with "
                "a warning."),
             Tr("An MS Access text column holds at most 255 characters; longer texts are cut, with a "
                "warning."),
             Tr("Ctrl+C stops the export and leaves a complete file with the tablatures written until "
                "then.")}};
}

std::string Lower(std::string text) {
    // The cast to unsigned char keeps bytes above 0x7F a valid argument to std::tolower.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "artist desc, title" -> sort markers; false with bad set to the faulty item.
bool ParseSort(const std::string& text, std::vector<SortColumn>& columns, std::string& bad) {
    // Example: "Artist DESC, title" splits at the comma into "Artist DESC" and " title", giving
    // {artist, descending} and then {title, ascending}. An empty item, as in "title,,year", has no
    // field and is rejected with bad left empty.
    std::stringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        std::stringstream words(item);
        std::string field, direction, extra;
        // Reading a third word catches items with too many words, such as "title asc x".
        words >> field >> direction >> extra;
        field = Lower(field);
        direction = Lower(direction);
        const bool known =
            std::find(std::begin(ListColumns), std::end(ListColumns), field) != std::end(ListColumns);
        // Fields and directions are compared after lowering, so any letter case is accepted.
        if (!known || !extra.empty() || (!direction.empty() && direction != "asc" && direction != "desc")) {
            bad = item;
            return false;
        }
        columns.push_back({field, direction == "desc"});
    }
    return true;
}

// Runs the job with a progress bar on a terminal; Ctrl+C becomes a stop request.
TExportOutcome ExportWithProgress(TExportJob& job) {
    // The scope must outlive job.Run, because options.Stop points into it.
    const TCliRunScope run;
    TExportOptions options;
    options.Stop = &run.Stop();
    if (run.Live())
        options.Progress = [](int percent, int64_t, int64_t) { DrawProgressBar(percent); };
    return job.Run(options);
}

int Report(const TExportOutcome& outcome) {
    // Errors go to stderr. A stopped export also exits with ExitFailure, and its summary goes to
    // stderr rather than stdout.
    if (!outcome.Ok) {
        std::fprintf(stderr, "%s\n", outcome.Error.c_str());
        return ExitFailure;
    }
    if (outcome.Stopped) {
        std::fprintf(stderr, "%s\n", outcome.Summary().c_str());
        return ExitFailure;
    }
    if (!outcome.Notice.empty()) // the row limit of a worksheet, texts cut in an Access database
        std::fprintf(stderr, "quiravel-cli export: %s\n",
                     FillText(Tr("warning: %s"), {outcome.Notice}).c_str());
    std::printf("%s\n", outcome.Summary().c_str());
    return FinishOutput() ? ExitOk : ExitFailure;
}

// Checks the options in order and fills request; the first usage error, or empty.
std::string ReadExportRequest(const TCliArgs& a, TExportRequest& request) {
    std::string error, bad;
    // Checked first so that a missing --format gets a message naming all the formats. An empty
    // Kind selects the MS Access database, and since --format is known to be present, the nullopt
    // fallback only survives when error is set.
    if (!a.Has("--format"))
        return Tr("the format is missing (--format xls, html, xml or mdb)");
    request.Kind = ReadChoice<std::optional<TExportKind>>(a, "--format",
                                                          {{"xls", TExportKind::Excel},
                                                           {"html", TExportKind::HTML},
                                                           {"xml", TExportKind::XML},
                                                           {"mdb", std::nullopt}},
                                                          std::nullopt, error);
    if (!error.empty())
        return error;
    BrowseInput list;
    list.SortColumns = {{"title", false}};
    // --sort replaces the default title order entirely.
    if (a.Has("--sort")) {
        list.SortColumns.clear();
        if (!ParseSort(a.Values.at("--sort"), list.SortColumns, bad))
            return FillText(Tr("cannot sort by \"%s\""), {bad});
    }
    request.List = SongsBrowseQuery(list);
    if (!ReadCodePage(a, request.CodePage, error))
        return error;
    // Exactly one non-empty output path is required; none or more than one is a usage error.
    if (a.Positionals.size() != 1 || a.Positionals[0].empty())
        return Tr("give one output file");
    request.Target = a.Positionals[0];
    std::error_code ec;
    // Only an MS Access target is guarded here. The error_code form of exists returns false when
    // the check itself fails, so such a path passes.
    if (!request.Kind && !a.Has("--overwrite") && std::filesystem::exists(request.Target, ec))
        return FillText(Tr("\"%s\" exists; give --overwrite to replace it"), {request.Target});
    return {};
}

} // namespace

std::string ExportSummary() {
    return Tr("export a catalogue as an Excel worksheet, an HTML page, an XML document or an MS Access "
              "database");
}

int RunExportCommand(const std::vector<std::string>& args) {
    const TCliSyntax syntax = ExportSyntax();
    const TCliArgs a = ParseCliArgs(args, syntax.Options);
    int exit = ExitOk;
    if (CommandDone(syntax, a, exit))
        return exit;
    TExportRequest request;
    const std::string error = ReadExportRequest(a, request);
    if (!error.empty())
        return UsageError("export", error);
    // Safe to read, because CommandDone has already made sure --db has a non-empty value.
    request.CataloguePath = a.Values.at("--db");
    TExportJob job(std::move(request));
    // The catalogue as target is refused by the run, once the catalogue is open.
    if (const TTargetRefusal refusal = job.Refusal(); refusal.Reason == TTargetRefusal::ReadOnly) {
        std::fprintf(stderr, "%s\n", refusal.Text.c_str());
        return ExitFailure;
    }
    TCatalogueConnection db;
    // The catalogue is opened only after the request and the target check pass, so a usage error
    // never touches the file.
    if (!OpenCatalogueForCli(db, a.Values.at("--db")))
        return ExitFailure;
    std::string failure;
    // When OpenRows cannot prepare the rows, it fills failure with the text to print.
    if (!job.OpenRows(db, failure)) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return ExitFailure;
    }
    return Report(ExportWithProgress(job));
}
