/*
 * Dispatches quiravel-cli's first argument to one of the commands in CliCommands, or handles the
 * program-wide help and version itself. RunCli sets the locale and language before any translated
 * text is made. Each command receives only the arguments after its name.
 */
#include "cli/CliCommands.h"

#include "base/FillText.h"
#include "base/Translate.h"
#include "cli/CliArgs.h"

#include <clocale>
#include <cstdio>

namespace {

void PrintHelp() {
    std::printf("%s\n\n%s\n", Tr("Usage: quiravel-cli COMMAND [OPTIONS] [ARGUMENTS]").c_str(),
                Tr("Commands:").c_str());
    // Summary is called at print time, after RunCli has chosen the language, so the listing comes
    // out translated.
    for (const TCliCommand& c : CliCommands())
        std::printf("  %-10s %s\n", c.Name, c.Summary().c_str());
    std::printf("\n%s\n", Tr("Options:").c_str());
    for (const TCliOption& option : CommonOptions())
        std::printf("  %-10s %s\n", option.Synopsis().c_str(), option.Help.c_str());
    std::printf("\n%s\n", Tr("Run \"quiravel-cli COMMAND --help\" for the options of a command.").c_str());
}

} // namespace

const std::vector<TCliCommand>& CliCommands() {
    // Built on the first call and then kept; its order is the order of the commands in the help.
    static const std::vector<TCliCommand> commands = {
        {"scan", ScanSummary, RunScanCommand},          {"search", SearchSummary, RunSearchCommand},
        {"browse", BrowseSummary, RunBrowseCommand},    {"info", InfoSummary, RunInfoCommand},
        {"errors", ErrorsSummary, RunErrorsCommand},    {"export", ExportSummary, RunExportCommand},
        {"archive", ArchiveSummary, RunArchiveCommand},
    };
    return commands;
}

void PrintVersion() {
    std::printf("quiravel-cli %s\n", QV_VERSION);
}

int RunCli(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    UseLanguage("");
    // Drops the program name. An argc of 0 yields an empty list and the "no command given" error.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    if (args.empty())
        return UsageError("", Tr("no command given"));
    const std::string& first = args[0];
    if (first == "--help" || first == "-h" || first == "help") {
        PrintHelp();
        return ExitOk;
    }
    if (first == "--version") {
        PrintVersion();
        return ExitOk;
    }
    for (const TCliCommand& c : CliCommands())
        if (first == c.Name)
            return c.Run(std::vector<std::string>(args.begin() + 1, args.end()));
    // A first argument such as "-x" is reported as an unknown option, while "-" falls through to
    // the unknown command error.
    if (first.size() > 1 && first[0] == '-')
        return UsageError("", FillText(Tr("unknown option \"%s\""), {first}));
    return UsageError("", FillText(Tr("unknown command \"%s\""), {first}));
}
