/*
 * Loads and saves the program's settings through config.ini in the user's config folder, with
 * default.ini in the program's data folder as the second source. ReadSettings starts from the
 * AppSettings defaults and overrides them key by key from config.ini. It takes the search engines
 * and the toolbar layout from config.ini only when the Compat versions there match the ones this
 * program writes, and from default.ini otherwise. WriteSettings writes those versions with the
 * values. The file-level overload makes the caller's extra changes and the settings in one Update,
 * so a single replacement of the file carries them all.
 */
#include "settings/Settings.h"

#include "base/DataFolder.h"
#include "base/Translate.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>

namespace {

// The version of the engine list and of the toolbar layout that this program writes; a file
// holding another version (older programs, or none) yields to "default.ini".
constexpr int CurrentConfigVer = 1;
constexpr int CurrentLayoutVer = 1;
constexpr int CurrentGridVer = 1;

// XDG base folders may be missing on a fresh account, so the whole path is made.
std::string UserFolder(QStandardPaths::StandardLocation base) {
    // mkpath also makes missing parent folders and succeeds when the folder already exists.
    const QString folder = QStandardPaths::writableLocation(base) + "/Quiravel";
    QDir().mkpath(folder);
    // cleanPath removes doubled or trailing separators from the joined path.
    return QDir::cleanPath(folder).toStdString();
}

std::string JoinPath(const std::string& folder, const char* name) {
    return (std::filesystem::path(folder) / name).string();
}

// The choice numbered in the file; a missing key or a number that is none of first..last keeps
// the default.
template <class TChoice>
TChoice ReadChoice(const TIniFile& f, const char* section, const char* key, TChoice first, TChoice last,
                   TChoice fallback) {
    return ChoiceOf(f.ReadInteger(section, key, ChoiceNumber(fallback)), first, last, fallback);
}

void ReadMain(const TIniFile& f, MainSettings& m) {
    const char* const s = "Main";
    // Each key is read with the field's current value as its default, so a missing key, or a bool
    // that is not an integer, leaves the default in place.
    m.ArtistsSortDirection = f.ReadBool(s, "ArtistsSortDirection", m.ArtistsSortDirection);
    m.AlbumsSortDirection = f.ReadBool(s, "AlbumsSortDirection", m.AlbumsSortDirection);
    m.SelectionMode = f.ReadBool(s, "SelectionMode", m.SelectionMode);
    m.FullGridMode = f.ReadBool(s, "FullGridMode", m.FullGridMode);
    m.GridLines = f.ReadBool(s, "GridLines", m.GridLines);
    m.DatabaseName = f.ReadString(s, "DatabaseName", m.DatabaseName);
    m.LargeIcons = f.ReadBool(s, "LargeIcons", m.LargeIcons);
    m.SkinAll = f.ReadBool(s, "SkinAll", m.SkinAll);
}

void ReadSearch(const TIniFile& f, SearchSettings& m) {
    const char* const s = "Search";
    m.SearchComboBox =
        ReadChoice(f, s, "SearchComboBox", TSearchField::Title, TSearchField::All, m.SearchComboBox);
    m.SearchCompareMode = ReadChoice(f, s, "SearchCompareMode", TSearchCompareMode::Contains,
                                     TSearchCompareMode::Equals, m.SearchCompareMode);
    m.FileNameSearch = ReadChoice(f, s, "FileNameSearch", TFileNameSearch::None, TFileNameSearch::WholePath,
                                  m.FileNameSearch);
    m.RealTimeSearch = f.ReadBool(s, "RealTimeSearch", m.RealTimeSearch);
    m.UseThreads = f.ReadBool(s, "UseThreads", m.UseThreads);
}

void ReadPrintAndZip(const TIniFile& f, PrintSettings& p, ZipSettings& z) {
    p.PrintPageNumber = f.ReadBool("Print", "PrintPageNumber", p.PrintPageNumber);
    p.PrintCurrentDate = f.ReadBool("Print", "PrintCurrentDate", p.PrintCurrentDate);
    p.ColontitlesAtTop = f.ReadBool("Print", "ColontitlesAtTop", p.ColontitlesAtTop);
    z.LastZipMode = ReadChoice(f, "Zip", "LastZipMode", TZipMode::Selected, TZipMode::All, z.LastZipMode);
    z.ShowZipDlg = f.ReadBool("Zip", "ShowZipDlg", z.ShowZipDlg);
    z.PreserveDirs = f.ReadBool("Zip", "PreserveDirs", z.PreserveDirs);
    z.OverwriteZip = f.ReadBool("Zip", "OverwriteZip", z.OverwriteZip);
}

void WriteMain(TIniDocument& f, const MainSettings& m) {
    const char* const s = "Main";
    f.WriteBool(s, "SelectionMode", m.SelectionMode);
    f.WriteBool(s, "FullGridMode", m.FullGridMode);
    f.WriteBool(s, "GridLines", m.GridLines);
    f.WriteBool(s, "ArtistsSortDirection", m.ArtistsSortDirection);
    f.WriteBool(s, "AlbumsSortDirection", m.AlbumsSortDirection);
    f.WriteString(s, "DatabaseName", m.DatabaseName);
    f.WriteBool(s, "LargeIcons", m.LargeIcons);
    f.WriteBool(s, "SkinAll", m.SkinAll);
}

void WriteSearch(TIniDocument& f, const SearchSettings& m) {
    const char* const s = "Search";
    // Choices are stored as their numbers and read back through ReadChoice, which range-checks
    // them.
    f.WriteInteger(s, "SearchComboBox", ChoiceNumber(m.SearchComboBox));
    f.WriteInteger(s, "SearchCompareMode", ChoiceNumber(m.SearchCompareMode));
    f.WriteInteger(s, "FileNameSearch", ChoiceNumber(m.FileNameSearch));
    f.WriteBool(s, "RealTimeSearch", m.RealTimeSearch);
    f.WriteBool(s, "UseThreads", m.UseThreads);
}

void WritePrintAndZip(TIniDocument& f, const PrintSettings& p, const ZipSettings& z) {
    f.WriteBool("Print", "PrintPageNumber", p.PrintPageNumber);
    f.WriteBool("Print", "PrintCurrentDate", p.PrintCurrentDate);
    f.WriteBool("Print", "ColontitlesAtTop", p.ColontitlesAtTop);
    f.WriteInteger("Zip", "LastZipMode", ChoiceNumber(z.LastZipMode));
    f.WriteBool("Zip", "OverwriteZip", z.OverwriteZip);
    f.WriteBool("Zip", "ShowZipDlg", z.ShowZipDlg);
    f.WriteBool("Zip", "PreserveDirs", z.PreserveDirs);
}

} // namespace

std::string SettingsFolder() {
    // The folder is created, if needed, on each call.
    return UserFolder(QStandardPaths::GenericConfigLocation);
}

std::string LocalDataFolder() {
    return UserFolder(QStandardPaths::GenericDataLocation);
}

SettingsFiles SettingsFiles::Standard() {
    // The user's config.ini is paired with default.ini from the program's data folder.
    return {JoinPath(SettingsFolder(), "config.ini"), JoinPath(DataFolder(), "default.ini")};
}

std::string ReadStartLanguage(const SettingsFiles& files) {
    // An empty value counts as missing: with "Language=" in config.ini and "de" in default.ini,
    // the result is "de".
    std::string code = TIniFile(files.Config).ReadString("Lang", "Language", "");
    if (code.empty())
        code = TIniFile(files.Defaults).ReadString("Lang", "Language", "");
    return code;
}

SettingsOrigin ReadSettings(const SettingsFiles& files, AppSettings& settings, WSEngineList& engines,
                            TLayoutHost* host) {
    // The file is read once here, and every read below answers from that copy.
    const TIniFile config(files.Config);
    // The starting point is the defaults, not the caller's current settings, so keys missing from
    // config.ini fall back to the defaults.
    AppSettings read; // the defaults
    ReadMain(config, read.Main);
    ReadSearch(config, read.Search);
    ReadPrintAndZip(config, read.Print, read.Zip);
    // A missing Compat section reads as 0, which never equals the current version 1, so such a
    // file takes its engines and layout from default.ini.
    const int layoutVer = config.ReadInteger("Compat", "LayoutVer", 0);
    const int configVer = config.ReadInteger("Compat", "ConfigVer", 0);
    // CodePage and SelectedItem are taken as plain integers, with no range check here.
    read.Lang.CodePage = config.ReadInteger("Lang", "CodePage", read.Lang.CodePage);
    read.WebSearch.SelectedItem =
        config.ReadInteger("WebSearch", "SelectedItem", read.WebSearch.SelectedItem);
    settings = read;

    // Refusal is empty unless config.ini existed but was refused.
    SettingsOrigin origin{configVer != CurrentConfigVer, layoutVer != CurrentLayoutVer, config.Refusal()};
    // default.ini is read in every case, even when neither the engines nor the layout come from
    // it.
    const TIniFile defaults(files.Defaults);
    ReadEngines(origin.EnginesFromDefaults ? defaults : config, engines);
    if (host)
        host->RestoreLayout(ReadToolbarLayout(origin.LayoutFromDefaults ? defaults : config),
                            origin.LayoutFromDefaults);
    return origin;
}

void WriteSettings(TIniDocument& config, const AppSettings& settings, const WSEngineList& engines,
                   TLayoutHost* host) {
    // The language saved is the one in use, not a field of settings.
    config.WriteString("Lang", "Language", CurrentLanguage());
    config.WriteInteger("Lang", "CodePage", settings.Lang.CodePage);
    WriteMain(config, settings.Main);
    WriteSearch(config, settings.Search);
    WritePrintAndZip(config, settings.Print, settings.Zip);
    // Writing the current versions makes the next ReadSettings take the engines and layout from
    // this file.
    config.WriteInteger("Compat", "LayoutVer", CurrentLayoutVer);
    config.WriteInteger("Compat", "ConfigVer", CurrentConfigVer);
    config.WriteInteger("Compat", "GridVer", CurrentGridVer);
    WriteEngines(config, engines);
    config.WriteInteger("WebSearch", "SelectedItem", settings.WebSearch.SelectedItem);
    if (host)
        WriteToolbarLayout(config, host->SaveLayout());
}

void WriteSettings(const SettingsFiles& files, const AppSettings& settings, const WSEngineList& engines,
                   TLayoutHost* host, const std::function<void(TIniDocument&)>& more) {
    // Update reads the file again and replaces it whole, raising EIniWriteError on failure.
    TIniFile(files.Config).Update([&](TIniDocument& doc) {
        // more runs first, so any key it writes that WriteSettings also writes is overwritten by
        // the settings.
        if (more)
            more(doc);
        WriteSettings(doc, settings, engines, host);
    });
}
