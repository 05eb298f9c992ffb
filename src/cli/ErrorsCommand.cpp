/*
 * Implements the errors command. Once OpenForReading has checked the command line and opened the
 * catalogue, it prints each entry of ReadErrorList as a tab-separated line holding the path and
 * the reason.
 */
#include "base/Translate.h"
#include "catalogue/Statistics.h"
#include "cli/CliArgs.h"
#include "cli/CliCatalogue.h"
#include "cli/CliCommands.h"

namespace {

TCliSyntax ErrorsSyntax() {
    return {"errors",
            Tr("Usage: quiravel-cli errors --db FILE"),
            Tr("Prints the files that the last update of the catalogue FILE could not read, one line "
               "each: the path, then the reason."),
            WithCommonOptions({{"--db", "FILE", Tr("the catalogue to read")}}),
            {EscapingNote()}};
}

} // namespace

std::string ErrorsSummary() {
    return Tr("print the files a catalogue's last update could not read");
}

int RunErrorsCommand(const std::vector<std::string>& args) {
    const TCliSyntax syntax = ErrorsSyntax();
    const TCliArgs a = ParseCliArgs(args, syntax.Options);
    TCatalogueConnection db;
    int exit = ExitOk;
    if (!OpenForReading(syntax, a, db, exit))
        return exit;
    try {
        // A database error goes to ReadFailure with the --db path, and its message appears after
        // whatever stdout already holds.
        for (const TErrorEntry& entry : ReadErrorList(db))
            PrintFields({entry.FileName, entry.Error});
    } catch (const EDatabaseError& e) {
        return ReadFailure(a.Values.at("--db"), e.what());
    }
    return FinishOutput() ? ExitOk : ExitFailure;
}
