/*
 * Runs the archive command, which copies a catalogue's tablature files into a Zip archive. It
 * parses the arguments against the command's syntax and fills a TZipJob with the chosen selection:
 * the whole catalogue, a search or a raw query. It then checks the output file against --new and
 * --add. The target refusal is checked before the catalogue is opened, and the job gets its
 * catalogue last. TArchiveJob opens the archive; RunZipJob adds files with a progress bar on a
 * live terminal; Finish turns the run into an outcome, which Report prints and maps to the exit
 * code.
 */
#include "base/FillText.h"
#include "base/Translate.h"
#include "catalogue/CatalogueConnection.h"
#include "cli/CliArgs.h"
#include "cli/CliCatalogue.h"
#include "cli/CliCommands.h"
#include "cli/CliProgress.h"
#include "output/ArchiveJob.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

TCliSyntax ArchiveSyntax() {
    // Name, usage, description, options and notes that the common argument handling prints as
    // help.
    return {
        "archive",
        Tr("Usage: quiravel-cli archive --db FILE [--all | --search TEXT [SEARCH OPTIONS] | --query SQL] "
           "[--flat] [--new | --add] OUT.zip"),
        Tr("Copies the tablature files of the catalogue FILE into the Zip archive OUT.zip, deflated at the "
           "highest level, with their modification times and permissions."),
        WithCommonOptions({
            {"--db", "FILE", Tr("the catalogue to read")},
            {"--all", "", Tr("archive every tablature of the catalogue (the default)")},
            {"--search", "TEXT", Tr("archive the tablatures that the search for TEXT finds")},
            {"--field", "FIELD", Tr("with --search: title, artist, album or all (default: all)")},
            {"--match", "MODE", Tr("with --search: contains, begins or equals (default: contains)")},
            {"--filenames", "MODE",
             Tr("with --search and --field all: none, names or paths (default: none)")},
            {"--artist", "NAME", Tr("with --search: only the tablatures of this artist")},
            {"--album", "NAME", Tr("with --search: only the tablatures of this album")},
            {"--query", "SQL", Tr("archive the files of the \"filename\" column of this query's rows")},
            {"--flat", "", Tr("store each file under its own name, without its folders")},
            {"--new", "", Tr("when OUT.zip exists, replace it with a new archive")},
            {"--add", "", Tr("when OUT.zip exists, add the files to it")},
        }),
        {Tr("Entries keep the folders of each file's path, without the leading \"/\", unless --flat is "
            "given. A file that no longer exists is skipped. A file added under a name the archive already "
            "holds replaces that entry; two different files of one name in one run are both kept, the "
            "second under a numbered name (\"a (2).gp5\")."),
         Tr("The archive is written next to OUT.zip and put in its place at the end: an interrupted run "
            "(Ctrl+C) keeps the files added so far, and a failure leaves OUT.zip as it was.")}};
}

// The SQL of the chosen selection and its mode; false with error set for a wrong combination.
bool ChooseSelection(const TCliArgs& a, TZipJob& job, std::string& error) {
    // The flags add up as bools: giving both --search and --query makes 2 and is refused.
    const int chosen = a.Has("--all") + a.Has("--search") + a.Has("--query");
    if (chosen > 1) {
        error = Tr("choose one of --all, --search and --query");
        return false;
    }
    // A raw query is used verbatim; its rows are expected to carry a "filename" column.
    if (a.Has("--query")) {
        job.Mode = TZipMode::Displayed;
        job.Sql = a.Values.at("--query");
        return true;
    }
    // With no selection flag at all, the whole catalogue is archived.
    if (!a.Has("--search")) {
        job.Mode = TZipMode::All;
        return true;
    }
    // Search options are read as the list commands read them; a bad --field, --match or
    // --filenames value fails here with error set.
    BrowseInput in = ListInput(a);
    if (!ReadSearchOptions(a, in, error))
        return false;
    in.SearchText = a.Values.at("--search");
    job.Mode = TZipMode::Displayed;
    // The search yields both a sorted and an unsorted SQL, and the job keeps both.
    TListQuery found = SongsSearchQuery(in);
    job.Sql = std::move(found.Sql);
    job.UnsortedSql = std::move(found.UnsortedSql);
    return true;
}

// Runs the job with a progress bar on a terminal; Ctrl+C becomes a stop request.
TZipRunResult ArchiveWithProgress(TZipArchive& zip, const TZipJob& job) {
    const TCliRunScope run;
    TZipProgress progress;
    // Without a live terminal the progress callback stays empty, so nothing is drawn.
    if (run.Live())
        progress = [](int done, int total) { DrawProgressBar(ZipPercent(done, total)); };
    return RunZipJob(zip, job, run.Stop(), progress);
}

int Report(const TArchiveOutcome& outcome) {
    const TZipRunResult& r = outcome.Run;
    // Nothing was added, so an archive that already existed stays as it was instead of being
    // emptied by --new.
    if (outcome.Abandoned) {
        // Nothing was added: an archive that existed stays as it was, rather than emptied by --new.
        std::fprintf(stderr, "%s\n", r.Error.c_str());
        return ExitFailure;
    }
    for (const std::string& renamed : r.Renamed)
        std::fprintf(stderr, "%s\n", FillText(Tr("stored under another name: %s"), {renamed}).c_str());
    // When a broken archive also failed to close, only the close error below is printed.
    if (r.Failed && !(outcome.Broken && !outcome.Closed))
        std::fprintf(stderr, "%s\n", r.Error.c_str());
    // An archive that could not be closed is a failure, whatever the run achieved.
    if (!outcome.Closed) {
        std::fprintf(stderr, "%s\n", outcome.CloseError.c_str());
        return ExitFailure;
    }
    // A stopped run says so where the export's stop does; the archive keeps the files added.
    std::fprintf(r.Stopped ? stderr : stdout, "%s\n", outcome.Summary().c_str());
    if (r.Replaced > 0)
        std::printf("%s\n", FillText(TrN("%d entry of the archive replaced.",
                                         "%d entries of the archive replaced.", r.Replaced),
                                     {std::to_string(r.Replaced)})
                                .c_str());
    // FinishOutput runs first and always. The exit is ExitOk only when the output was finished and
    // the run neither failed nor was stopped.
    return FinishOutput() && !r.Failed && !r.Stopped ? ExitOk : ExitFailure;
}

// Checks the options and fills job; the first usage error, or empty.
std::string ReadArchiveJob(const TCliArgs& a, TZipJob& job) {
    std::string error;
    // The count of positionals is checked only when the selection was accepted, so "--all --query
    // x a.zip b.zip" reports only the selection error.
    if (ChooseSelection(a, job, error) && a.Positionals.size() != 1)
        error = Tr("give one archive file");
    if (error.empty() && a.Has("--new") && a.Has("--add"))
        error = Tr("choose one of --new and --add");
    if (!error.empty())
        return error;
    // Indexing is in range because exactly one positional was required above.
    const std::string& out = a.Positionals[0];
    struct stat st {};
    // stat is used only to see whether OUT.zip exists; with neither flag, an existing file is
    // refused rather than replaced or extended.
    if (::stat(out.c_str(), &st) == 0 && !a.Has("--new") && !a.Has("--add"))
        return FillText(Tr("\"%s\" exists: give --add to add the files to it or --new to replace it"), {out});
    return {};
}

// Adds the job's files to the archive out and reports; the exit code.
int Archive(const TCliArgs& a, TArchiveJob& archive, const TZipJob& job) {
    std::string error;
    // The first value is true unless --add is given and the second unless --flat is given; so
    // without --add a new archive is written, and without --flat the folders are kept.
    if (!archive.Open({!a.Has("--add"), !a.Has("--flat")}, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return ExitFailure;
    }
    // Finish is handed the run's result even when it failed or was stopped, so the archive is
    // still closed and reported on.
    return Report(archive.Finish(ArchiveWithProgress(archive.Archive(), job)));
}

} // namespace

std::string ArchiveSummary() {
    return Tr("copy the tablature files of a catalogue into a Zip archive");
}

int RunArchiveCommand(const std::vector<std::string>& args) {
    const TCliSyntax syntax = ArchiveSyntax();
    const TCliArgs a = ParseCliArgs(args, syntax.Options);
    int exit = ExitOk;
    // CommandDone may end the command early, such as for help, with exit already set.
    if (CommandDone(syntax, a, exit))
        return exit;
    TZipJob job;
    const std::string error = ReadArchiveJob(a, job);
    if (!error.empty())
        return UsageError("archive", error);
    TArchiveJob archive({a.Positionals[0], a.Values.at("--db")});
    // The output target is checked before the catalogue is opened, so a refused target costs no
    // database work.
    if (const TTargetRefusal refusal = archive.Refusal()) {
        std::fprintf(stderr, "%s\n", refusal.Text.c_str());
        return ExitFailure;
    }
    TCatalogueConnection db;
    if (!OpenCatalogueForCli(db, a.Values.at("--db")))
        return ExitFailure;
    // db outlives the job's use of it, since Archive returns before db goes out of scope.
    job.Catalogue = &db;
    return Archive(a, archive, job);
}
