#pragma once

#include "browse/QueryComposer.h"
#include "catalogue/CatalogueConnection.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// What the reading commands of quiravel-cli share: opening the catalogue, their help layout and
// their tab-separated output.

// Opens the catalogue for reading, leaving an older one as it is (nothing is written to the file);
// on failure prints "FILE: message" on stderr and returns false.
bool OpenCatalogueForCli(TCatalogueConnection& db, const std::string& path);

// The help paragraph on the tab-separated lines of EscapeField.
std::string EscapingNote();

// A value as one field of a tab-separated line that is safe to show on a terminal: backslash, tab,
// line feed and carriage return become \\, \t, \n and \r, the other C0 controls and DEL \xHH, the
// C1 controls (U+0080 to U+009F) \u00HH, and a byte that begins no well-formed UTF-8 sequence \xHH.
std::string EscapeField(std::string_view text);
// Writes the fields as one tab-separated line on stdout.
void PrintFields(const std::vector<std::string>& fields);
// Flushes stdout; on a write failure prints the reason and returns false.
bool FinishOutput();

// Runs a tablature list query and prints each row's title, artist, album, year, words, music,
// filename, filesize and filedate; returns the exit code.
int PrintTablatures(TCatalogueConnection& db, const std::string& sql);

struct TCliArgs;
struct TCliSyntax;

// Handles a parse error, --help, --version and a missing --db; true (with the exit code) when the
// command has nothing more to do.
bool CommandDone(const TCliSyntax& syntax, const TCliArgs& args, int& exit);

// For the commands that take --db and no arguments: handles what CommandDone handles and a stray
// argument, then opens the catalogue; false (with the exit code) when the command has nothing
// more to do.
bool OpenForReading(const TCliSyntax& syntax, const TCliArgs& args, TCatalogueConnection& db, int& exit);
// Prints a failed read as "FILE: message" on stderr, after what stdout holds; returns ExitFailure.
int ReadFailure(const std::string& path, const char* message);

// The tablature list sorted by title, of the artist of --artist NAME and the album of --album NAME
// (each absent: all of them).
BrowseInput ListInput(const TCliArgs& args);
// Adds the main window's search choices from --field (default all), --match (default contains) and
// --filenames (default none); the search text is the caller's. False with error set for an unknown
// value.
bool ReadSearchOptions(const TCliArgs& args, BrowseInput& in, std::string& error);

// The value of --encoding, "" when absent; false with error set for an empty or unknown code page.
bool ReadCodePage(const TCliArgs& args, std::string& codePage, std::string& error);

// The value of the option; null when it is absent.
const std::string* OptionValue(const TCliArgs& args, const char* option);
// "unknown value "VALUE" of OPTION (known: a, b, c)", translated.
std::string UnknownChoiceText(const std::string& value, const char* option,
                              const std::vector<const char*>& names);

// A value of an option as the command line names it.
template <class T> struct TCliChoice {
    const char* Name;
    T Value;
};

// The value of the choice the option names; fallback when the option is absent or (with error set)
// names none of choices.
template <class T>
T ReadChoice(const TCliArgs& args, const char* option, std::initializer_list<TCliChoice<T>> choices,
             T fallback, std::string& error) {
    const std::string* given = OptionValue(args, option);
    if (!given)
        return fallback;
    std::vector<const char*> names;
    for (const TCliChoice<T>& choice : choices) {
        if (*given == choice.Name)
            return choice.Value;
        names.push_back(choice.Name);
    }
    error = UnknownChoiceText(*given, option, names);
    return fallback;
}
