#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Skin files: Qt style sheets in "skins/*.skn" of the program's data folder and of LocalDataFolder.
// A skin is named by its file name without the extension.

struct TSkin {
    std::string Name;
    std::string Path;
    std::string Sheet; // the style sheet text
};

// The registered skins, in the order they were found. Main thread only.
class TSkinList {
public:
    // Registers the "*.skn" files of folder's subfolder "skins", in name order, skipping folders
    // and files that cannot be read. A folder already loaded (the same canonical path, also
    // through a symbolic link) is skipped. A skin whose name is registered already replaces it in
    // its place: the user's own file wins over the shipped one of the same name. Returns the
    // number of files read.
    int LoadSkinFiles(const std::string& folder);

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
