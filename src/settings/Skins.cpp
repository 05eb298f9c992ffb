/*
 * Reads and parses skin style sheets and keeps the list of registered skins.
 * TSkinList::LoadSkinFiles scans a folder's "skins" subfolder through SkinFiles and registers each
 * file by its stem, replacing an entry of the same name. ReadSkinSheet reads one chosen file under
 * a size cap, then checks every address that SheetUrls finds. SheetRules splits a sheet, after
 * WithoutComments, into selector and body pairs; SheetValue and WindowOwnRules build on it, the
 * first to look up one property and the second to move window-level selectors onto an anchor.
 * Braces, commas, semicolons and colons are found by plain text search.
 */
#include "settings/Skins.h"

#include "base/FillText.h"
#include "base/RegularFile.h"
#include "base/SystemError.h"
#include "base/Translate.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Only space, tab, CR and LF count as blanks. The result is a view into the caller's text, so that
// text must outlive it.
std::string_view Trim(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string WithoutComments(std::string_view sheet) {
    std::string out;
    out.reserve(sheet.size());
    for (size_t i = 0; i < sheet.size(); ++i) {
        if (sheet.compare(i, 2, "/*") == 0) {
            const size_t end = sheet.find("*/", i + 2);
            if (end == std::string_view::npos)
                break;
            i = end + 1;
            continue;
        }
        out += sheet[i];
    }
    return out;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links: a link to a regular file passes, and a dangling link fails stat
    // and is left out.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string NotRegular() {
    return Tr("it is not a regular file");
}

std::string TooLarge() {
    // With MaxSkinBytes of 256 * 1024 the limit reads as "256".
    return FillText(Tr("it is larger than %d KiB"), {std::to_string(MaxSkinBytes / 1024)});
}

// The skin files of a folder in name order, so that the list is the same on every file system.
std::vector<fs::path> SkinFiles(const fs::path& skins) {
    std::vector<fs::path> files;
    std::error_code error;
    // An error while opening or stepping ends the scan and keeps the files found so far; a missing
    // folder gives an empty list.
    for (fs::directory_iterator it(skins, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        // The extension comparison is case-sensitive, so a file ending in ".SKN" is not listed.
        if (path.extension() == ".skn" && IsRegularFile(path.string()))
            files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

TSkinSheet ReadSkinSheet(const std::string& path) {
    TRegularFileRead file = ReadRegularFile(path, static_cast<size_t>(MaxSkinBytes));
    // Missing and NotRegular give the same message, so the user sees one reason for both.
    switch (file.Status) {
    case TRegularFileRead::Read:
        break;
    case TRegularFileRead::Missing:
    case TRegularFileRead::NotRegular:
        return {{}, NotRegular()};
    case TRegularFileRead::TooLarge:
        return {{}, TooLarge()};
    case TRegularFileRead::Failed:
        return {{}, SystemErrorText(file.Error)};
    }
    TSkinSheet loaded{std::move(file.Text), {}};
    for (const std::string& url : SheetUrls(loaded.Sheet))
        if (!url.starts_with(":") && !IsRegularFile(url))
            return {{}, FillText(Tr("it names \"%s\", which is not a regular file"), {url})};
    return loaded;
}

// Example: "url( 'a.png' )" gives a.png. Quotes are removed only when the first and last
// characters match. An unclosed "url(" takes the rest of the text and ends the scan.
std::vector<std::string> SheetUrls(std::string_view sheet) {
    const std::string text = WithoutComments(sheet);
    std::vector<std::string> urls;
    size_t at = 0;
    while ((at = text.find("url(", at)) != std::string::npos) {
        at += 4;
        const size_t close = text.find(')', at);
        // When no ')' follows, close is npos and substr takes the text to its end.
        std::string_view value = Trim(std::string_view(text).substr(at, close - at));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        urls.emplace_back(value);
        if (close == std::string::npos)
            break;
        at = close + 1;
    }
    return urls;
}

int TSkinList::LoadSkinFiles(const std::string& folder) {
    std::error_code error;
    const fs::path skins = fs::path(folder) / "skins";
    // A missing folder is not recorded in LoadedFolders, so a later call can still load it once it
    // exists.
    if (!fs::is_directory(skins, error))
        return 0;
    const fs::path canonical = fs::canonical(skins, error);
    // A failed canonical path or a folder already in LoadedFolders registers nothing and returns
    // 0.
    if (error || !LoadedFolders.insert(canonical.string()).second)
        return 0;
    int registered = 0;
    for (const fs::path& file : SkinFiles(skins)) {
        // Replacements count too, so the result is the number of files, not the growth of List.
        ++registered;
        TSkin skin{file.stem().string(), file.string()};
        const auto same = std::find_if(List.begin(), List.end(),
                                       [&](const TSkin& known) { return known.Name == skin.Name; });
        // The replacement keeps the old entry's position in the list.
        if (same != List.end())
            *same = std::move(skin);
        else
            List.push_back(std::move(skin));
    }
    return registered;
}

void TSkinList::Remove(std::string_view name) {
    // Removes every entry of that name. LoadedFolders is left as it is, so loading the same folder
    // again returns 0 and does not bring the skin back.
    std::erase_if(List, [&](const TSkin& skin) { return skin.Name == name; });
}

const TSkin* TSkinList::Find(std::string_view name) const {
    // The pointer is into List and becomes invalid once LoadSkinFiles or Remove changes the
    // vector.
    for (const TSkin& skin : List)
        if (skin.Name == name)
            return &skin;
    return nullptr;
}

// The selectors run from the end of the previous rule to '{', and the body runs to the next '}' or
// to the end. Example: "a{x:1} b,c{y:2}" gives ("a", "x:1") and ("b,c", "y:2"). Text after the
// last rule that has no '{' is dropped.
std::vector<TSheetRule> SheetRules(std::string_view sheet) {
    const std::string text = WithoutComments(sheet);
    std::vector<TSheetRule> rules;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('{', at);
        if (open == std::string::npos)
            break;
        const size_t close = text.find('}', open);
        const size_t end = close == std::string::npos ? text.size() : close;
        rules.push_back({std::string(Trim(std::string_view(text).substr(at, open - at))),
                         std::string(Trim(std::string_view(text).substr(open + 1, end - open - 1)))});
        at = end + 1;
    }
    return rules;
}

namespace {

bool NamesSelector(std::string_view selectors, std::string_view selector) {
    size_t at = 0;
    // The "<=" also tests the empty piece after a trailing comma. Example: "QLabel, QLabel#x"
    // names "QLabel#x".
    while (at <= selectors.size()) {
        size_t comma = selectors.find(',', at);
        if (comma == std::string_view::npos)
            comma = selectors.size();
        if (Trim(selectors.substr(at, comma - at)) == selector)
            return true;
        at = comma + 1;
    }
    return false;
}

// Splits the body at ';' and each item at its first ':'. Items without a colon are skipped, and
// the last match wins: "color: red; color: blue" gives "blue".
std::optional<std::string> Declaration(std::string_view body, std::string_view property) {
    std::optional<std::string> value;
    size_t at = 0;
    while (at < body.size()) {
        size_t semicolon = body.find(';', at);
        if (semicolon == std::string_view::npos)
            semicolon = body.size();
        const std::string_view item = body.substr(at, semicolon - at);
        if (const size_t colon = item.find(':');
            colon != std::string_view::npos && Trim(item.substr(0, colon)) == property)
            value = std::string(Trim(item.substr(colon + 1)));
        at = semicolon + 1;
    }
    return value;
}

} // namespace

std::optional<std::string> SheetValue(std::string_view sheet, std::string_view selector,
                                      std::string_view property) {
    std::optional<std::string> value;
    for (const TSheetRule& rule : SheetRules(sheet))
        if (NamesSelector(rule.Selectors, selector))
            if (std::optional<std::string> found = Declaration(rule.Body, property))
                value = std::move(found);
    return value;
}

// Example with anchor "QMainWindow#MainForm": "QWidget:hover, QLabel { c }" becomes
// "QMainWindow#MainForm:hover { c }", and QLabel is dropped.
std::string WindowOwnRules(std::string_view sheet, std::string_view anchor) {
    std::string out;
    for (const TSheetRule& rule : SheetRules(sheet)) {
        std::string selectors;
        std::string_view rest = rule.Selectors;
        while (true) {
            const size_t comma = rest.find(',');
            const std::string_view one = Trim(rest.substr(0, comma));
            for (const std::string_view type : {"QWidget", "QMainWindow"}) {
                if (!one.starts_with(type))
                    continue;
                const std::string_view tail = one.substr(type.size());
                // The tail must be empty or start a state or subcontrol with ':'. This rejects
                // "QWidgetX" and also "QWidget#name".
                if (!tail.empty() && tail.front() != ':')
                    continue;
                // A space or '>' means a descendant or child selector, which would reach beyond
                // the window itself.
                if (tail.find_first_of(" >") != std::string_view::npos)
                    continue;
                selectors += (selectors.empty() ? "" : ", ") + std::string(anchor) + std::string(tail);
            }
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        if (!selectors.empty())
            out += selectors + " { " + rule.Body + " }\n";
    }
    return out;
}
