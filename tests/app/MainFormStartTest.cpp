/*
 * Checks how the program starts. The first test turns command-line argument lists into TStartArgs
 * and checks the file, error, help and screenshot fields, then checks WantsHelpOrVersion on raw
 * argv arrays. The fixture tests build one-row catalogues whose artist names the file, and set
 * Hooks.RunModal to count or answer dialogs before the form is constructed. They then pass a start
 * catalogue, show the window and run the event loop until idle. Settings are written when the form
 * is destroyed, so the saved catalogue name is read only after reset.
 */
#include "MainFormTestSupport.h"
#include "app/CannotOpenDlg.h"
#include "app/StartArgs.h"

#include <QApplication>
#include <QIcon>
#include <QTableView>

#include <algorithm>
#include <filesystem>

namespace {

TEST(StartArgs, FileOptionsAndMistakes) {
    // English texts are loaded so the expected error messages compare as written.
    SetLocaleFolder(QV_BUILD_DIR "/locale");
    UseLanguage("en");
    // Relative operands are expected back made absolute and normalised against the working
    // directory: "sub/../tabs.db3" becomes cwd + "/tabs.db3".
    const std::string cwd = std::filesystem::current_path().string();
    const struct {
        std::vector<std::string> Args;
        std::string File;
        std::string Error;
        bool Help;
        std::string Screenshot;
    } rows[] = {
        {{}, "", "", false, ""},
        {{"/t/tabs.db3"}, "/t/tabs.db3", "", false, ""},
        {{"sub/../tabs.db3"}, cwd + "/tabs.db3", "", false, ""},
        {{"--", "-odd.db3"}, cwd + "/-odd.db3", "", false, ""},
        {{"--screenshot", "w.png", "/t/a.db3"}, "/t/a.db3", "", false, "w.png"},
        {{"/t/a.db3", "-h"}, "/t/a.db3", "", true, ""},
        {{"--screenshot"}, "", "option \"--screenshot\" needs a value", false, ""},
        {{"--db=/t/a.db3"}, "", "unknown option \"--db\"", false, ""},
        {{"/t/a.db3", "/t/b.db3"}, "/t/a.db3", "only one catalogue can be opened", false, ""},
    };
    // A second operand sets the error but keeps the first path; "--" ends options, so "-odd.db3"
    // is read as a file.
    for (const auto& r : rows) {
        const TStartArgs args = ParseStartArgs(r.Args);
        SCOPED_TRACE(r.Args.empty() ? "" : r.Args[0]);
        EXPECT_EQ(args.File, r.File);
        EXPECT_EQ(args.Error, r.Error);
        EXPECT_EQ(args.Help, r.Help);
        EXPECT_EQ(args.Screenshot, r.Screenshot);
    }
    // Writable char arrays because WantsHelpOrVersion takes char* pointers in argv form, with argc
    // counting the program name.
    char prog[] = "quiravel", file[] = "a.db3", version[] = "--version", dashes[] = "--";
    char* plain[] = {prog, file};
    char* asked[] = {prog, file, version};
    char* operand[] = {prog, dashes, version};
    EXPECT_FALSE(WantsHelpOrVersion(2, plain));
    EXPECT_TRUE(WantsHelpOrVersion(3, asked));
    // After "--", "--version" is an operand, so it does not ask for the version.
    EXPECT_FALSE(WantsHelpOrVersion(3, operand));
}

class MainFormStartTest : public TMainFormFixture {
protected:
    // Builds a version 3 catalogue holding one tablature by the given artist, so the first artist
    // shown tells which file opened.
    std::string Catalogue(const std::string& name, const std::string& artist) {
        const std::string path = Dir / name;
        MakeCatalogue(path, 3, "3",
                      "INSERT INTO tablatures(title, artist, filename) VALUES ('T', '" + artist +
                          "', '/t/x.gp5');");
        return path;
    }
    QString FirstArtist(const TMainForm& form) {
        return Child<QTableView>(form, "ArtistsGrid")->model()->index(0, 0).data().toString();
    }
};

// A catalogue named on the command line opens instead of the last one, and is the one kept.
TEST_F(MainFormStartTest, TheCommandLineCatalogueWinsOverTheLastOne) {
    const std::string last = Catalogue("last.db3", "Last");
    const std::string named = Catalogue("named.db3", "Named");
    int dialogs = 0;
    // Every modal dialog is counted and answered 0; the comma operator returns 0 after the
    // increment.
    Hooks.RunModal = [&](QDialog&) { return ++dialogs, 0; };
    WriteFile(ConfigPath, Config(last));
    auto form = std::make_unique<TMainForm>(SettingsFiles{ConfigPath, Dir / "default.ini"}, Hooks);
    form->SetStartCatalogue(named);
    form->show();
    // Opening fills the lists through query threads, so the loop runs, the threads are waited for,
    // and the loop runs again to deliver their results.
    RunUntilIdle();
    form->WaitForQueryThreads();
    RunUntilIdle();
    EXPECT_EQ(dialogs, 0);
    ASSERT_TRUE(form->BrowseSession().CatalogueOpen());
    EXPECT_EQ(FirstArtist(*form), "Named");
    // Destroying the form saves the settings, which SavedDatabaseName then reads.
    form.reset();
    EXPECT_EQ(SavedDatabaseName(), named);
}

// A file that is no catalogue, or none at all, goes to the Cannot Open Database window as with Open
// Database; the last catalogue is not opened behind it.
TEST_F(MainFormStartTest, ABadCommandLineFileOffersTheWaysOn) {
    const std::string last = Catalogue("last.db3", "Last");
    const std::string notDb = Dir / "notes.db3";
    // A text file with no SQLite header, so opening it fails with "file is not a database".
    WriteFile(notDb, "just some text, long enough to be no database header at all\n");
    const struct {
        std::string Path;
        const char* Message;
    } cases[] = {{notDb, "file is not a database"}, {Dir / "gone.db3", "File not found"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        QStringList shown;
        // Notes the Cannot Open dialog's text and rejects it, which is the Do Nothing answer.
        Hooks.RunModal = [&](QDialog& dialog) {
            if (auto* cannotOpen = qobject_cast<TCannotOpenDlg*>(&dialog))
                shown << cannotOpen->ErrorText();
            return int(QDialog::Rejected);
        };
        // The config is rewritten on each pass so both cases start from the same saved catalogue.
        WriteFile(ConfigPath, Config(last));
        auto form = std::make_unique<TMainForm>(SettingsFiles{ConfigPath, Dir / "default.ini"}, Hooks);
        form->SetStartCatalogue(c.Path);
        form->show();
        RunUntilIdle();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0], QString::fromStdString(c.Path + "\n" + c.Message));
        EXPECT_FALSE(form->BrowseSession().CatalogueOpen());
        EXPECT_EQ(form->StatusText(), "Database not loaded");
    }
}

TEST(ApplicationIcon, EveryWindowCarriesTheProgramIconInEachSize) {
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 256})
        EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size)) << size;
    QWidget window;
    // Equal cache keys show a new widget takes the application icon.
    EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
    EXPECT_EQ(QGuiApplication::desktopFileName(), "quiravel");
}

// A folder in place of config.ini: the window starts on defaults, says so once, and leaves the folder
// as it was at exit.
TEST_F(MainFormStartTest, ASettingsFileThatIsNoFileIsReportedOnceAndLeftAlone) {
    std::filesystem::create_directory(ConfigPath);
    std::vector<std::string> shown;
    Hooks.RunModal = [&shown](QDialog& dialog) {
        shown.push_back(dialog.objectName().toStdString());
        return int(QDialog::Rejected);
    };
    auto form = std::make_unique<TMainForm>(SettingsFiles{ConfigPath, Dir / "default.ini"}, Hooks);
    form->SetStartCatalogue(Catalogue("a.db3", "A"));
    form->show();
    RunUntilIdle();
    RunUntilIdle();
    EXPECT_EQ(FirstArtist(*form), "A");
    // Exactly one refusal box; on failure the number of dialogs shown is printed.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "SettingsRefusedBox"), 1) << shown.size();
    form.reset();
    // After exit the folder is still a folder and still empty, and no further refusal or exception
    // report came.
    EXPECT_TRUE(std::filesystem::is_directory(ConfigPath));
    EXPECT_TRUE(std::filesystem::is_empty(ConfigPath));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "SettingsRefusedBox"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "ExceptionDlg"), 0);
}

} // namespace
