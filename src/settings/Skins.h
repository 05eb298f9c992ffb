#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Skin files: Qt style sheets in "skins/*.skn" of the program's data folder and of LocalDataFolder.
// A skin is named by its file name without the extension. Only the active skin is ever read.

struct TSkin {
    std::string Name;
    std::string Path;
};

// The largest skin file read.
inline constexpr long long MaxSkinBytes = 256 * 1024;

// A skin file's style sheet, or why it cannot be used (Error, translated, then Sheet is empty).
struct TSkinSheet {
    std::string Sheet;
    std::string Error;
};

// Reads the skin file at path without ever waiting on it: it must be a regular file of at most
// MaxSkinBytes, and every url() of its sheet must name a regular file or a resource (":/...").
TSkinSheet ReadSkinSheet(const std::string& path);

// The addresses of the sheet's url() values, quotes removed, comments left out.
std::vector<std::string> SheetUrls(std::string_view sheet);

// The registered skins, in the order they were found. Main thread only.
class TSkinList {
public:
    // Registers the "*.skn" regular files of folder's subfolder "skins" by name, in name order,
    // without reading them; folders, devices, pipes and dangling links are left out. A folder
    // already loaded (the same canonical path, also through a symbolic link) is skipped. A skin
    // whose name is registered already replaces it in its place: the user's own file wins over
    // the shipped one of the same name. Returns the number of files registered.
    int LoadSkinFiles(const std::string& folder);
    // Forgets the skin of that name.
    void Remove(std::string_view name);

    const std::vector<TSkin>& Skins() const { return List; }
    // The skin of that name, or null.
    const TSkin* Find(std::string_view name) const;

private:
    std::vector<TSkin> List;
    std::set<std::string> LoadedFolders;
};

// One rule of a style sheet: its selector list as written (trimmed) and its declarations.
struct TSheetRule {
    std::string Selectors;
    std::string Body;
};

// The rules of a style sheet, comments removed, in order.
std::vector<TSheetRule> SheetRules(std::string_view sheet);

// The value of property in the last rule whose selector list names selector exactly (one of its
// comma-separated selectors, spaces trimmed), or none. Later rules win, as in the sheet itself.
std::optional<std::string> SheetValue(std::string_view sheet, std::string_view selector,
                                      std::string_view property);

// The rules of sheet that style a main window itself, for a window whose parts carry the sheet
// but whose other windows must not: the selectors "QWidget" and "QMainWindow" with their states
// and subcontrols (no descendant or child parts), made to name only anchor, for example
// "QMainWindow#MainForm". Other selectors and rules are left out.
std::string WindowOwnRules(std::string_view sheet, std::string_view anchor);
