/*
 * Runs the browse command, which prints a catalogue's tablatures one line each. It handles help
 * through the common options and rejects stray arguments, as well as --folder when combined with
 * --artist or --album. It then builds the list input and prints with the folder query or the
 * artist and album query. A folder from the command line is first turned into the absolute,
 * slash-free form the catalogue stores.
 */
#include "base/FillText.h"
#include "base/Translate.h"
#include "cli/CliArgs.h"
#include "cli/CliCatalogue.h"
#include "cli/CliCommands.h"

#include <filesystem>

namespace {

TCliSyntax BrowseSyntax() {
    return {
        "browse",
        Tr("Usage: quiravel-cli browse --db FILE [--artist NAME] [--album NAME] [--folder PATH]"),
        Tr("Prints the tablatures of the catalogue FILE as the main window lists them, sorted by title, "
           "one line each: title, artist, album, year, words, music, file name, size in bytes and date. "
           "Without options: every tablature."),
        WithCommonOptions({
            {"--db", "FILE", Tr("the catalogue to read")},
            {"--artist", "NAME", Tr("only the tablatures of this artist (\"\" for those without an artist)")},
            {"--album", "NAME", Tr("only the tablatures of this album (\"\" for those without an album)")},
            {"--folder", "PATH", Tr("only the tablatures directly in this folder, none of its sub-folders")},
        }),
        {EscapingNote()}};
}

// The folder as the catalogue stores the directory part of a path: absolute, without a trailing
// separator (the root folder becomes the empty text, which lists the files directly in it).
std::string StoredFolder(const std::string& folder) {
    // A relative folder is resolved against the current directory, and lexically_normal folds "."
    // and ".." without touching the disk. With /home/u current, "tabs/../gp/" becomes
    // "/home/u/gp/", and the loop below makes it "/home/u/gp".
    std::string path = std::filesystem::absolute(folder).lexically_normal().string();
    // "/" loses its only character and becomes the empty text that stands for the root.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string BrowseSummary() {
    return Tr("print the tablatures of a catalogue, of an artist, album or folder");
}

int RunBrowseCommand(const std::vector<std::string>& args) {
    const TCliSyntax syntax = BrowseSyntax();
    const TCliArgs a = ParseCliArgs(args, syntax.Options);
    int exit = ExitOk;
    if (CommandDone(syntax, a, exit))
        return exit;
    // browse takes no positional arguments; the first stray one is named in the error.
    if (!a.Positionals.empty())
        return UsageError("browse", FillText(Tr("unexpected argument \"%s\""), {a.Positionals[0]}));
    const bool folderMode = a.Has("--folder");
    if (folderMode && (a.Has("--artist") || a.Has("--album")))
        return UsageError("browse", Tr("--folder cannot be combined with --artist or --album"));
    // An empty value is refused; the root folder is given as "/".
    if (folderMode && a.Values.at("--folder").empty())
        return UsageError("browse", Tr("the folder is missing (--folder PATH)"));
    BrowseInput in = ListInput(a);
    if (folderMode)
        in.FolderPath = StoredFolder(a.Values.at("--folder"));

    TCatalogueConnection db;
    if (!OpenCatalogueForCli(db, a.Values.at("--db")))
        return ExitFailure;
    // The folder query lists only files directly in in.FolderPath; otherwise the artist and album
    // filters of in apply.
    return PrintTablatures(db, folderMode ? FolderSQL(in) : SongsBrowseSQL(in));
}
