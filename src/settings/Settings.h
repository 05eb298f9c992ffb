#pragma once

#include <functional>
#include <string>

#include "settings/Choices.h"
#include "settings/IniFile.h"
#include "settings/LayoutStore.h"
#include "settings/WebSearch.h"

// The user's settings, named by their keys in "config.ini" and grouped by its sections.

struct MainSettings {
    bool ArtistsSortDirection = true; // true: ascending
    bool AlbumsSortDirection = true;
    bool SelectionMode = false;
    bool FullGridMode = true;
    bool GridLines = true;
    std::string DatabaseName; // empty: no catalogue, offer a new one
    bool LargeIcons = false;
    bool SkinAll = false;

    bool operator==(const MainSettings&) const = default;
};

struct SearchSettings {
    TSearchField SearchComboBox = TSearchField::All;
    TSearchCompareMode SearchCompareMode = TSearchCompareMode::Contains;
    TFileNameSearch FileNameSearch = TFileNameSearch::None;
    bool RealTimeSearch = true;
    bool UseThreads = true;

    bool operator==(const SearchSettings&) const = default;
};

struct PrintSettings {
    bool PrintPageNumber = true;
    bool PrintCurrentDate = false;
    bool ColontitlesAtTop = false;

    bool operator==(const PrintSettings&) const = default;
};

struct ZipSettings {
    TZipMode LastZipMode = TZipMode::Displayed; // Selected, Displayed or All
    bool ShowZipDlg = true;
    bool PreserveDirs = true;
    bool OverwriteZip = false;

    bool operator==(const ZipSettings&) const = default;
};

struct LangSettings {
    int CodePage = 0; // position in the code-page selector: CodePageAt (CodePages.h)

    bool operator==(const LangSettings&) const = default;
};

struct WebSearchSettings {
    int SelectedItem = 0; // position of the checked engine

    bool operator==(const WebSearchSettings&) const = default;
};

struct AppSettings {
    MainSettings Main;
    SearchSettings Search;
    PrintSettings Print;
    ZipSettings Zip;
    LangSettings Lang;
    WebSearchSettings WebSearch;

    bool operator==(const AppSettings&) const = default;
};

// Per-user folder of "config.ini", and the per-user local folder proposed for new catalogues:
// paths without a trailing separator, created when missing (a failure is ignored).
std::string SettingsFolder();
std::string LocalDataFolder();

struct SettingsFiles {
    std::string Config;   // the user's file, read and written
    std::string Defaults; // shipped with the program, only read

    // SettingsFolder()/config.ini and DataFolder()/default.ini.
    static SettingsFiles Standard();
};

// The main window's side of the toolbar and docking layer.
class TLayoutHost {
public:
    virtual ~TLayoutHost() = default;
    // Applies a layout read from the settings; fromDefaults: it is the shipped one (or none),
    // and the window is to be centred on the desktop.
    virtual void RestoreLayout(const ToolbarLayout& layout, bool fromDefaults) = 0;
    // The layout to keep for the next start.
    virtual ToolbarLayout SaveLayout() = 0;
};

// The language to switch to before any window is translated: "config.ini", else "default.ini";
// empty means the system's language.
std::string ReadStartLanguage(const SettingsFiles& files);

// Which file the engines and the layout came from.
struct SettingsOrigin {
    bool EnginesFromDefaults = false;
    bool LayoutFromDefaults = false;
    // Why an existing "config.ini" was not read (see TIniFile::Refusal); empty when it was read or
    // is missing. A refused file is to be left as it is.
    std::string ConfigRefusal;
};

// Reads the settings from "config.ini" (a missing or unreadable value keeps the default), appends
// the engines of "config.ini" when it holds the current engine list version, else those of
// "default.ini", and hands the host the layout of the file whose layout version is current the
// same way. A choice whose number is none of its values keeps its default. host may be null.
SettingsOrigin ReadSettings(const SettingsFiles& files, AppSettings& settings, WSEngineList& engines,
                            TLayoutHost* host);

// Puts every setting as given (the window first puts in the Selection Mode check, the search field
// and the checked engine), the language in use, the version keys, the engines and then the host's
// layout into config. host may be null.
void WriteSettings(TIniDocument& config, const AppSettings& settings, const WSEngineList& engines,
                   TLayoutHost* host);
// The same into "config.ini", in one replacement of the file: more (when set) adds the window's own
// sections first. Raises EIniWriteError; the file then stays as it was.
void WriteSettings(const SettingsFiles& files, const AppSettings& settings, const WSEngineList& engines,
                   TLayoutHost* host, const std::function<void(TIniDocument&)>& more = {});
