/*
 * Parses a command's arguments against a table of TCliOption rows into flags, values and
 * positionals, and prints the help and usage errors from the same rows. A command builds its rows
 * with WithCommonOptions and passes them to ParseCliArgs. It then checks Error before reading Has,
 * Values or Positionals. UsageError supplies the exit code to return for a bad command line.
 */
#include "cli/CliArgs.h"

#include "base/FillText.h"
#include "base/Translate.h"

#include <algorithm>
#include <cstdio>

bool TCliArgs::Has(const std::string& name) const {
    // An option counts as given whether it took a value or was a bare flag, so --help and
    // --version, which sit in Flags, are found too.
    return Values.count(name) || std::find(Flags.begin(), Flags.end(), name) != Flags.end();
}

std::vector<TCliOption> CommonOptions() {
    return {{"--help", "", Tr("show this help and exit")},
            {"--version", "", Tr("show the version and exit")}};
}

std::vector<TCliOption> WithCommonOptions(std::vector<TCliOption> own) {
    for (TCliOption& option : CommonOptions())
        own.push_back(std::move(option));
    return own;
}

TCliArgs ParseCliArgs(const std::vector<std::string>& args, const std::vector<TCliOption>& options) {
    TCliArgs out;
    // Parsing stops at the first error, so Error names only one problem. Example: {"--db=a.qv",
    // "x"} gives Values["--db"] = "a.qv" and the positional "x", while {"--db", "a.qv"} takes the
    // next argument as the value.
    for (size_t i = 0; i < args.size() && out.Error.empty(); ++i) {
        std::string arg = args[i];
        if (arg == "--") {
            out.Positionals.insert(out.Positionals.end(), args.begin() + static_cast<long>(i) + 1,
                                   args.end());
            break;
        }
        if (arg == "-h")
            arg = "--help";
        // A lone "-" and anything not starting with '-' is a positional.
        if (arg.size() < 2 || arg[0] != '-') {
            out.Positionals.push_back(arg);
            continue;
        }
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const TCliOption* option = nullptr;
        // If two rows share a name, the last one wins.
        for (const TCliOption& o : options)
            if (name == o.Name)
                option = &o;
        if (!option)
            out.Error = FillText(Tr("unknown option \"%s\""), {name});
        else if (!option->TakesValue() && eq != std::string::npos)
            out.Error = FillText(Tr("option \"%s\" takes no value"), {name});
        else if (!option->TakesValue())
            out.Flags.push_back(name);
        else if (eq != std::string::npos)
            out.Values[name] = arg.substr(eq + 1);
        else if (i + 1 < args.size())
            out.Values[name] = args[++i];
        else
            out.Error = FillText(Tr("option \"%s\" needs a value"), {name});
    }
    return out;
}

void PrintCommandHelp(const TCliSyntax& syntax) {
    std::printf("%s\n\n%s\n\n%s\n", syntax.Usage.c_str(), syntax.Description.c_str(), Tr("Options:").c_str());
    for (const TCliOption& option : syntax.Options)
        std::printf("  %-16s %s\n", option.Synopsis().c_str(), option.Help.c_str());
    for (const std::string& note : syntax.Notes)
        std::printf("\n%s\n", note.c_str());
}

int UsageError(const std::string& command, const std::string& message) {
    const std::string who = command.empty() ? "quiravel-cli" : "quiravel-cli " + command;
    std::fprintf(stderr, "%s: %s\n%s\n", who.c_str(), message.c_str(),
                 FillText(Tr("Try \"%s --help\" for more information."), {who}).c_str());
    return ExitUsage;
}
