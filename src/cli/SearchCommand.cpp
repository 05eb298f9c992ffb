/*
 * Runs the search command: arguments are parsed against the syntax that SearchSyntax describes,
 * and CommandDone may end the command first with its own exit code. The search options and the one
 * TEXT are then checked, and the catalogue is opened. Last, the SQL built from the browse input is
 * run and its tablatures are printed.
 */
#include "base/Translate.h"
#include "cli/CliArgs.h"
#include "cli/CliCatalogue.h"
#include "cli/CliCommands.h"

namespace {

TCliSyntax SearchSyntax() {
    return {"search",
            Tr("Usage: quiravel-cli search --db FILE [OPTIONS] TEXT"),
            Tr("Searches the catalogue FILE as the main window does and prints the tablatures found, sorted "
               "by title, one line each: title, artist, album, year, words, music, file name, size in bytes "
               "and date."),
            WithCommonOptions({
                {"--db", "FILE", Tr("the catalogue to read")},
                {"--field", "FIELD", Tr("where to search: title, artist, album or all (default: all)")},
                {"--match", "MODE", Tr("how TEXT matches: contains, begins or equals (default: contains)")},
                {"--filenames", "MODE",
                 Tr("with --field all, search file paths too: none, names (the file's own name) or paths "
                    "(the whole path) (default: none)")},
                {"--artist", "NAME", Tr("only the tablatures of this artist")},
                {"--album", "NAME", Tr("only the tablatures of this album")},
            }),
            {Tr("In TEXT, \"%\" stands for any text and \"_\" for any one character; ASCII letters match "
                "regardless of case."),
             EscapingNote()}};
}

} // namespace

std::string SearchSummary() {
    return Tr("print the tablatures of a catalogue that match a search");
}

int RunSearchCommand(const std::vector<std::string>& args) {
    const TCliSyntax syntax = SearchSyntax();
    const TCliArgs a = ParseCliArgs(args, syntax.Options);
    int exit = ExitOk;
    if (CommandDone(syntax, a, exit))
        return exit;
    BrowseInput in = ListInput(a);
    std::string error;
    // The count of texts is checked only when the search options were read, so an option error is
    // reported in place of a wrong count.
    if (ReadSearchOptions(a, in, error) && a.Positionals.size() != 1)
        error = Tr("give one search text");
    if (!error.empty())
        return UsageError("search", error);
    // Only one text is used, so any further text is refused above rather than ignored.
    in.SearchText = a.Positionals[0];

    TCatalogueConnection db;
    if (!OpenCatalogueForCli(db, a.Values.at("--db")))
        return ExitFailure;
    // The command's exit code is whatever PrintTablatures returns for this query.
    return PrintTablatures(db, SongsSearchSQL(in));
}
