#pragma once

#include <map>
#include <string>
#include <vector>

// Shared command-line handling of quiravel-cli's commands.

enum TCliExit { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

// One option, described once: ParseCliArgs reads it and the help lists it from the same row.
struct TCliOption {
    std::string Name;  // "--db"
    std::string Value; // what the help calls its value, "FILE"; empty for an option without a value
    std::string Help;  // translated

    bool TakesValue() const { return !Value.empty(); }
    // "--db FILE", as the help lists it.
    std::string Synopsis() const { return Value.empty() ? Name : Name + " " + Value; }
};

// --help and --version, which the program and every command take.
std::vector<TCliOption> CommonOptions();
// A command's own options followed by the common ones.
std::vector<TCliOption> WithCommonOptions(std::vector<TCliOption> own);

struct TCliArgs {
    std::map<std::string, std::string>
        Values;                     // options with a value, by name; a repeated option keeps the last
    std::vector<std::string> Flags; // options without a value, in order
    std::vector<std::string> Positionals;
    std::string Error; // empty, or what was wrong, translated

    bool Has(const std::string& name) const;
};

// A command's help and the options it parses, from one description.
struct TCliSyntax {
    std::string Command; // "scan"
    std::string Usage;   // translated, as all the texts
    std::string Description;
    std::vector<TCliOption> Options; // in the order of the help
    std::vector<std::string> Notes;  // one paragraph each, after the options
};

// Usage line, description, option rows, then the notes.
void PrintCommandHelp(const TCliSyntax& syntax);

// "--name value", "--name=value" and "--" (the rest are positionals); "-h" is "--help".
TCliArgs ParseCliArgs(const std::vector<std::string>& args, const std::vector<TCliOption>& options);

// Prints "quiravel-cli COMMAND: message" and a pointer to the help on stderr; returns ExitUsage.
int UsageError(const std::string& command, const std::string& message);
