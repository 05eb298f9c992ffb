/*
 * Tests ReadSettings, WriteSettings and ReadStartLanguage, which work on a pair of paths: the
 * user's config file and a defaults file. TRecordingHost stands in for the window. It records the
 * layout it is asked to restore and hands back a prepared layout when asked to save. The tests
 * show that the Compat version keys in the config decide whether engines and layout come from the
 * config or the defaults, and that bad or out-of-range values keep their defaults. A save replaces
 * the file once, keeping keys the program does not know. TGridPropertyStore keeps numbered Line
 * keys for each section. The fixture's temporary folder holds both files, and every test starts in
 * English.
 */
#include "settings/Settings.h"

#include "FileSizeLimit.h"

#include "base/Translate.h"
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

void Spit(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class TRecordingHost : public TLayoutHost {
public:
    // Records the layout and whether it came from the defaults file, so a test can compare both
    // with what was written.
    void RestoreLayout(const ToolbarLayout& layout, bool fromDefaults) override {
        Restored = layout;
        FromDefaults = fromDefaults;
    }
    // Counts the calls and returns ToSave, which a test fills beforehand.
    ToolbarLayout SaveLayout() override {
        ++Saves;
        return ToSave;
    }

    // Empty until RestoreLayout is called, so a test can tell whether a restore happened at all.
    std::optional<ToolbarLayout> Restored;
    bool FromDefaults = false;
    ToolbarLayout ToSave;
    int Saves = 0;
};

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Language-dependent results need the translations built with the program, so every test
        // loads them and starts in English.
        SetLocaleFolder(QV_BUILD_DIR "/locale");
        UseLanguage("en");
    }
    // Switches back to English because a test changes the language, which would otherwise carry
    // into later tests.
    void TearDown() override { UseLanguage("en"); }

    QTemporaryDir Dir;
    // Dir is declared first, so both paths point into a folder that already exists.
    SettingsFiles Files{Dir.filePath("config.ini").toStdString(), Dir.filePath("default.ini").toStdString()};
};

TEST_F(SettingsTest, FirstStartRunsOnDefaultsAndExitWritesEveryKey) {
    AppSettings settings;
    // A stale value shows that ReadSettings resets the whole structure, even when neither file
    // exists.
    settings.Main.DatabaseName = "left over";
    WSEngineList engines;
    TRecordingHost host;
    const SettingsOrigin origin = ReadSettings(Files, settings, engines, &host);
    EXPECT_EQ(settings, AppSettings());
    EXPECT_TRUE(engines.empty());
    EXPECT_TRUE(origin.EnginesFromDefaults && origin.LayoutFromDefaults);
    ASSERT_TRUE(host.Restored);
    EXPECT_EQ(*host.Restored, ToolbarLayout());
    EXPECT_TRUE(host.FromDefaults);
    // With no Language key in either file the start language is empty.
    EXPECT_EQ(ReadStartLanguage(Files), "");

    // The language in use when saving is the one written under Lang/Language, as the check below
    // shows.
    UseLanguage("de");
    WriteSettings(Files, settings, engines, &host);
    const TIniFile file(Files.Config);
    const TIniDocument& written = file.Document();
    // Every key must be written even when all values are defaults, so a later read never falls
    // back to the defaults file for them.
    const char* const keys[][2] = {
        {"Main", "ArtistsSortDirection"},
        {"Main", "AlbumsSortDirection"},
        {"Main", "SelectionMode"},
        {"Main", "FullGridMode"},
        {"Main", "GridLines"},
        {"Main", "DatabaseName"},
        {"Main", "LargeIcons"},
        {"Main", "SkinAll"},
        {"Search", "SearchComboBox"},
        {"Search", "SearchCompareMode"},
        {"Search", "FileNameSearch"},
        {"Search", "RealTimeSearch"},
        {"Search", "UseThreads"},
        {"Print", "PrintPageNumber"},
        {"Print", "PrintCurrentDate"},
        {"Print", "ColontitlesAtTop"},
        {"Zip", "LastZipMode"},
        {"Zip", "ShowZipDlg"},
        {"Zip", "PreserveDirs"},
        {"Zip", "OverwriteZip"},
        {"Lang", "CodePage"},
        {"WebSearch", "SelectedItem"},
        {"ExtraOptions", "Skin"},
    };
    for (const auto& k : keys)
        EXPECT_TRUE(written.KeyExists(k[0], k[1])) << k[0] << "/" << k[1];
    EXPECT_EQ(written.ReadString("Lang", "Language", ""), "de");
    EXPECT_EQ(written.ReadString("WebSearch", "ItemsCount", ""), "0");
    // These version keys are what a later ReadSettings compares to decide whether engines and
    // layout are read from this file.
    for (const char* v : {"LayoutVer", "ConfigVer", "GridVer"})
        EXPECT_EQ(written.ReadString("Compat", v, ""), "1") << v;
}

TEST_F(SettingsTest, WhatIsWrittenIsReadBackAndForeignKeysStay) {
    // Foreign keys sit both in a section the program writes and in sections it does not know, and
    // the grid line is quoted.
    Spit(Files.Config, "[Main]\nForeign=1\n[GridOptions]\nLine0='grid'\n[Mine]\na=b\n");
    AppSettings settings;
    settings.Main = {false, false, true, false, false, "/home/u/My Tabs/tabs.db3", true, true};
    settings.Search = {TSearchField::Artist, TSearchCompareMode::Equals, TFileNameSearch::WholePath, false,
                       false};
    settings.Print = {false, true, true};
    settings.Zip = {TZipMode::All, false, false, true};
    settings.Lang.CodePage = 4;
    settings.WebSearch.SelectedItem = 1;
    // Empty URL fields must survive the round trip. The second engine's last field is checked
    // below.
    const WSEngineList engines = {WSItem{"A", "a$SEARCHTERM", "", "", ""}, WSItem{"B", "", "", "", "b"}};
    TRecordingHost host;
    host.ToSave = {{{"MainToolbar", "AUpdateDB,-,AZip"}},
                   "Dark",
                   "2",
                   "0,0,675,552",
                   "10,10,600,500",
                   {{"Count", "0"}},
                   {{"State", "AAAA/w=="}}};
    WriteSettings(Files, settings, engines, &host);

    AppSettings read;
    WSEngineList readEngines;
    TRecordingHost readHost;
    // Read back into fresh objects so that nothing left from the write can satisfy the checks.
    const SettingsOrigin origin = ReadSettings(Files, read, readEngines, &readHost);
    EXPECT_EQ(read, settings);
    ASSERT_EQ(readEngines.size(), 2u);
    EXPECT_EQ(readEngines[1].AllURL, "b");
    EXPECT_FALSE(origin.EnginesFromDefaults || origin.LayoutFromDefaults);
    EXPECT_EQ(readHost.Restored, host.ToSave);
    EXPECT_FALSE(readHost.FromDefaults);

    const TIniFile file(Files.Config);
    EXPECT_EQ(file.ReadString("Main", "Foreign", ""), "1");
    EXPECT_EQ(file.ReadString("Mine", "a", ""), "b");
    // The quotes around the grid value are removed on reading.
    EXPECT_EQ(file.ReadString("GridOptions", "Line0", ""), "grid");
}

TEST_F(SettingsTest, VersionKeysChooseTheFileOfEnginesAndLayout) {
    // The defaults file offers a different engine title and skin, so each row shows which file was
    // used.
    Spit(Files.Defaults, "[WebSearch]\nItemsCount=1\nItem_0_Title=Def\n[ExtraOptions]\nSkin=DefSkin\n");
    struct {
        const char* compat;
        bool enginesFromDefaults, layoutFromDefaults;
    } rows[] = {
        {"", true, true},
        {"[Compat]\nConfigVer=0\nLayoutVer=0\n", true, true},
        {"[Compat]\nConfigVer=1\nLayoutVer=1\n", false, false},
        {"[Compat]\nConfigVer=1\nLayoutVer=2\n", false, true},
        {"[Compat]\nConfigVer=$2\nLayoutVer=0x1\n", true, false},
    };
    for (const auto& r : rows) {
        Spit(Files.Config, std::string(r.compat) +
                               "[WebSearch]\nItemsCount=1\nItem_0_Title=Cfg\n[ExtraOptions]\nSkin=CfgSkin\n");
        AppSettings settings;
        WSEngineList engines;
        TRecordingHost host;
        const SettingsOrigin origin = ReadSettings(Files, settings, engines, &host);
        EXPECT_EQ(origin.EnginesFromDefaults, r.enginesFromDefaults) << r.compat;
        EXPECT_EQ(origin.LayoutFromDefaults, r.layoutFromDefaults) << r.compat;
        ASSERT_EQ(engines.size(), 1u);
        EXPECT_EQ(engines[0].Title, r.enginesFromDefaults ? "Def" : "Cfg") << r.compat;
        EXPECT_EQ(host.Restored->Skin, r.layoutFromDefaults ? "DefSkin" : "CfgSkin") << r.compat;
        EXPECT_EQ(host.FromDefaults, r.layoutFromDefaults);
    }
}

TEST_F(SettingsTest, HandEditedValuesFallBackToDefaults) {
    Spit(Files.Config,
         "[main]\nSkinAll=yes\nGridLines=2\nartistssortdirection=0\nDatabaseName=\n"
         "[Search]\nSearchComboBox=7\nSearchCompareMode=0x2\nFileNameSearch=\n[Zip]\nLastZipMode=$3\n");
    AppSettings settings;
    WSEngineList engines;
    ReadSettings(Files, settings, engines, nullptr);
    EXPECT_FALSE(settings.Main.SkinAll);
    EXPECT_TRUE(settings.Main.GridLines);
    EXPECT_FALSE(settings.Main.ArtistsSortDirection);
    EXPECT_EQ(settings.Main.DatabaseName, "");
    EXPECT_EQ(settings.Search.SearchComboBox, TSearchField::All);
    EXPECT_EQ(settings.Search.SearchCompareMode, TSearchCompareMode::Equals);
    EXPECT_EQ(settings.Search.FileNameSearch, TFileNameSearch::None);
    EXPECT_EQ(settings.Zip.LastZipMode, TZipMode::All);
}

// A number that is none of a choice's values keeps the choice's default; the edges are kept.
TEST_F(SettingsTest, ChoicesOutsideTheirValuesKeepTheDefault) {
    // Zero for SearchComboBox is a valid edge and is kept. A compare mode of 3 and a file-name
    // mode of -1 are not valid values, so they keep their defaults.
    Spit(Files.Config,
         "[Search]\nSearchComboBox=0\nSearchCompareMode=3\nFileNameSearch=-1\n[Zip]\nLastZipMode=0\n");
    AppSettings settings;
    WSEngineList engines;
    ReadSettings(Files, settings, engines, nullptr);
    EXPECT_EQ(settings.Search.SearchComboBox, TSearchField::Title);
    EXPECT_EQ(settings.Search.SearchCompareMode, TSearchCompareMode::Contains);
    EXPECT_EQ(settings.Search.FileNameSearch, TFileNameSearch::None);
    EXPECT_EQ(settings.Zip.LastZipMode, TZipMode::Displayed);

    Spit(Files.Config, "[Search]\nSearchCompareMode=2\nFileNameSearch=2\n[Zip]\nLastZipMode=1\n");
    // The same settings object is reused, so each expected value must come from this file, not
    // from the previous read.
    ReadSettings(Files, settings, engines, nullptr);
    EXPECT_EQ(settings.Search.SearchCompareMode, TSearchCompareMode::Equals);
    EXPECT_EQ(settings.Search.FileNameSearch, TFileNameSearch::WholePath);
    EXPECT_EQ(settings.Zip.LastZipMode, TZipMode::Selected);
}

TEST_F(SettingsTest, StartLanguageComesFromConfigElseDefaults) {
    struct {
        const char *config, *defaults, *expected;
    } rows[] = {
        {"[Lang]\nLanguage=ru\n", "[Lang]\nLanguage=de\n", "ru"},
        {"[Lang]\nLanguage=\n", "[Lang]\nLanguage=de\n", "de"},
        {"", "[lang]\nlanguage=pt_BR\n", "pt_BR"},
        {"", "", ""},
    };
    for (const auto& r : rows) {
        Spit(Files.Config, r.config);
        Spit(Files.Defaults, r.defaults);
        EXPECT_EQ(ReadStartLanguage(Files), r.expected) << r.config << "|" << r.defaults;
    }
}

// The whole exit save is one replacement of the file: a failure anywhere leaves the earlier file
// byte for byte, and a success holds the window's sections and the settings together.
TEST_F(SettingsTest, TheExitSaveReplacesTheFileOnceOrNotAtAll) {
    // The config's folder does not exist, so the save must throw without creating anything.
    const SettingsFiles gone{Dir.filePath("gone/config.ini").toStdString(), Files.Defaults};
    TRecordingHost host;
    EXPECT_THROW(WriteSettings(gone, AppSettings(), {}, &host), EIniWriteError);
    EXPECT_FALSE(std::filesystem::exists(gone.Config));

    const std::string old = "[Main]\nDatabaseName=/old.db3\n[Own]\nKey=kept\n";
    Spit(Files.Config, old);
    // The grid callback writes its lines into the same document before the one replacement, so the
    // grid and the settings land together or not at all.
    const auto grid = [](TIniDocument& doc) { TGridPropertyStore::Put(doc, GridOptionsSection, {"a", "b"}); };
    AppSettings settings;
    settings.Main.DatabaseName = "/new.db3";
    {
        // Only ten bytes of room beyond the old size, too few for the whole save, so it fails and
        // the old file must survive unchanged.
        const TFileSizeLimit full(old.size() + 10);
        EXPECT_THROW(WriteSettings(Files, settings, {}, &host, grid), EIniWriteError);
    }
    std::ifstream in(Files.Config, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);

    // The same save without a size limit succeeds. The unknown Own section is kept and the grid
    // lines appear beside the settings.
    WriteSettings(Files, settings, {}, &host, grid);
    const TIniFile file(Files.Config);
    EXPECT_EQ(file.ReadString("Main", "DatabaseName", ""), "/new.db3");
    EXPECT_EQ(file.ReadString("Own", "Key", ""), "kept");
    EXPECT_EQ(file.ReadInteger("Compat", "ConfigVer", 0), 1);
    EXPECT_EQ(TGridPropertyStore(Files.Config).Load(GridOptionsSection),
              (std::vector<std::string>{"a", "b"}));
}

TEST_F(SettingsTest, ARefusedConfigRunsOnDefaultsAndSaysWhy) {
    // A folder where the config should be makes the config a refused path.
    std::filesystem::create_directory(Files.Config);
    Spit(Files.Defaults, "[Lang]\nLanguage=de\n");
    AppSettings settings;
    settings.Main.DatabaseName = "left over";
    WSEngineList engines;
    const SettingsOrigin origin = ReadSettings(Files, settings, engines, nullptr);
    // Defaults still load, ConfigRefusal gives the reason, and the start language falls back to
    // the defaults file.
    EXPECT_EQ(settings, AppSettings());
    EXPECT_NE(origin.ConfigRefusal, "");
    EXPECT_EQ(ReadStartLanguage(Files), "de");
}

TEST_F(SettingsTest, TheShippedDefaultsStartInEnglishWithThreeEngines) {
    // Reads the defaults file shipped in the build folder. The fixture's config is still absent.
    const SettingsFiles files{Files.Config, QV_BUILD_DIR "/default.ini"};
    EXPECT_EQ(ReadStartLanguage(files), "en");
    AppSettings settings;
    WSEngineList engines;
    ReadSettings(files, settings, engines, nullptr);
    ASSERT_EQ(engines.size(), 3u);
    for (const WSItem& e : engines) {
        EXPECT_NE(e.Title, "<no title>");
        for (const std::string* url : {&e.TitleURL, &e.ArtistURL, &e.AlbumURL, &e.AllURL}) {
            EXPECT_EQ(url->rfind("https://", 0), 0u) << *url;
            // Every URL keeps the $SEARCHTERM placeholder so a search can be put into it.
            EXPECT_NE(url->find("$SEARCHTERM"), std::string::npos) << *url;
        }
    }
}

TEST_F(SettingsTest, PerUserFoldersAreMadeWhenMissing) {
    const std::string base = Dir.filePath("home").toStdString();
    const char* const vars[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    std::string saved[2];
    for (int i = 0; i < 2; ++i) {
        saved[i] = std::getenv(vars[i]) ? std::getenv(vars[i]) : "";
        // Points both base folders into the temporary folder. The checks below show the
        // application's subfolders are created on the first query.
        setenv(vars[i], (base + "/" + vars[i]).c_str(), 1);
    }
    EXPECT_EQ(SettingsFolder(), base + "/XDG_CONFIG_HOME/Quiravel");
    EXPECT_EQ(LocalDataFolder(), base + "/XDG_DATA_HOME/Quiravel");
    EXPECT_TRUE(std::filesystem::is_directory(base + "/XDG_CONFIG_HOME/Quiravel"));
    EXPECT_TRUE(std::filesystem::is_directory(base + "/XDG_DATA_HOME/Quiravel"));
    EXPECT_EQ(SettingsFiles::Standard().Config, base + "/XDG_CONFIG_HOME/Quiravel/config.ini");
    for (int i = 0; i < 2; ++i)
        saved[i].empty() ? unsetenv(vars[i]) : setenv(vars[i], saved[i].c_str(), 1);
}

TEST_F(SettingsTest, GridStoreReplacesItsLinesAndDropsStaleOnes) {
    Spit(Files.Config,
         "[GridOptions]\nColour=kept\nLine0='old 0'\nLine1='old 1'\nLine2='old 2'\nline3='old 3'\n"
         "Line01=x\n[SQLEditor]\nLine0='other'\n");
    const TGridPropertyStore store(Files.Config);
    EXPECT_EQ(store.Load(GridOptionsSection), (std::vector<std::string>{"old 0", "old 1", "old 2", "old 3"}));
    const std::vector<std::string> lines = {" <Columns> ", "'quoted'"};
    // Saving two lines must remove the stale Line2 and Line3 while keeping Colour.
    store.Save(GridOptionsSection, lines);
    EXPECT_EQ(store.Load(GridOptionsSection), lines);
    const TIniFile file(Files.Config);
    const TIniDocument& doc = file.Document();
    EXPECT_FALSE(doc.KeyExists(GridOptionsSection, "Line2"));
    EXPECT_FALSE(doc.KeyExists(GridOptionsSection, "Line3"));
    EXPECT_TRUE(doc.KeyExists(GridOptionsSection, "Colour"));
    // Values are written inside one pair of quotes, so edge blanks survive and an already quoted
    // value gets a second pair that reading removes.
    EXPECT_NE(doc.Text().find("Line0=' <Columns> '\nLine1=''quoted''\n"), std::string::npos) << doc.Text();
    EXPECT_EQ(store.Load(SQLEditorSection), std::vector<std::string>{"other"});
    EXPECT_TRUE(store.Load(PrintPreviewSection).empty());

    Spit(Files.Config, "[PrintPreview]\nLine0='a'\nLine2='c'\n");
    // A store built before the file changed sees the new text, so Load reads the file each time.
    // The gap at Line1 ends the sequence, so Line2 is not read.
    EXPECT_EQ(store.Load(PrintPreviewSection), std::vector<std::string>{"a"});
}

} // namespace
