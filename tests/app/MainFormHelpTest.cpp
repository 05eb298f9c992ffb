/*
 * Checks the main window's help command. The contents action must hand one help page, chosen from
 * the language in config.ini, to the desktop hook. Without a page, a message box must say so
 * instead. The action's shortcut, icon and places in the Help menu and main toolbar are checked
 * too. The fixture swaps the path-opening and modal hooks for recorders, and Create writes
 * config.ini before building each window.
 */
#include "MainFormTestSupport.h"
#include "app/ToolbarLayer.h"
#include "settings/Languages.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>

#include <fstream>
#include <sstream>

namespace {

// A main window over a config.ini that names the language, not shown: the help command needs
// no catalogue. Pages handed to the desktop and the boxes shown are kept.
class MainFormHelpTest : public TMainFormFixture {
protected:
    MainFormHelpTest() {
        Hooks.OpenPath = [this](const QString& path) { Opened.push_back(path); };
        // Every modal dialog returns 0 at once. Message boxes are kept as object name, colon and
        // text, the form the expectations below compare against.
        Hooks.RunModal = [this](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                Boxes.push_back(box->objectName() + ": " + box->text());
            return 0;
        };
    }
    std::unique_ptr<TMainForm> Create(const std::string& language) {
        // Replaces the whole file on each call. It must be written before the window is built,
        // since each row expects the new window to use that language.
        WriteFile(ConfigPath, "[Lang]\nLanguage=" + language + "\n");
        return std::make_unique<TMainForm>(SettingsFiles{ConfigPath, Dir / "default.ini"}, Hooks);
    }

    std::vector<QString> Opened;
    std::vector<QString> Boxes;
};

std::string FileText(const QString& path) {
    // Reads the whole file as bytes. A path that cannot be opened gives an empty string, so the
    // search for the lang attribute then fails rather than matching.
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(MainFormHelpTest, ContentsOpensThePageOfTheLanguageInUse) {
    const struct {
        const char* Language;
        const char* Page; // in the build's data folder
        const char* PageLanguage;
    } rows[] = {
        {"en", "help_en.html", "en"}, {"de", "help_de.html", "de"},    {"ru", "help_ru.html", "ru"},
        {"uk", "help_ru.html", "ru"}, {"de_AT", "help_de.html", "de"}, {"fr", "help_en.html", "en"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Language);
        Opened.clear();
        auto form = Create(row.Language);
        form->Action("AHelpContents")->trigger();
        ASSERT_EQ(Opened.size(), 1u);
        EXPECT_EQ(QFileInfo(Opened[0]).canonicalFilePath(),
                  QFileInfo(QV_BUILD_DIR "/" + QString(row.Page)).canonicalFilePath());
        // The page's own lang attribute is checked too: for "uk" the page opened must be
        // help_ru.html declaring lang="ru".
        EXPECT_NE(FileText(Opened[0]).find("lang=\"" + std::string(row.PageLanguage) + "\""),
                  std::string::npos);
        // The message after << runs only when the expectation fails, that is when Boxes is not
        // empty, so front() is reached only with an element present.
        EXPECT_TRUE(Boxes.empty()) << Boxes.front().toStdString();
    }
}

TEST_F(MainFormHelpTest, WithoutAHelpPageTheUserIsToldInsteadOfAFolderOpening) {
    TTempDir empty;
    // Points the help lookup at an empty folder. The lambda asks for the language on each call, so
    // the German window below looks there too.
    Hooks.HelpFileName = [&] { return HelpFileName(empty.Path, CurrentLanguage()); };
    {
        auto form = Create("en");
        form->Action("AHelpContents")->trigger();
    }
    EXPECT_TRUE(Opened.empty());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0],
              QString::fromStdString("HelpMissingBox: The help cannot be opened: no help page was found in " +
                                     empty.Path + "."));
    Boxes.clear();
    auto form = Create("de");
    form->Action("AHelpContents")->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes[0].contains("keine Hilfeseite")) << Boxes[0].toStdString();
    EXPECT_TRUE(Boxes[0].contains(QString::fromStdString(empty.Path))) << Boxes[0].toStdString();
}

TEST_F(MainFormHelpTest, ContentsIsF1TheHelpMenusFirstItemBeforeASeparatorAndOnTheMainToolbar) {
    auto form = Create("en");
    QAction* contents = form->Action("AHelpContents");
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_FALSE(contents->icon().isNull());
    const QList<QAction*> help = Child<QMenu>(*form, "HelpMenu")->actions();
    ASSERT_EQ(help.size(), 3);
    EXPECT_EQ(help[0], contents);
    EXPECT_TRUE(help[1]->isSeparator());
    EXPECT_EQ(help[2], form->Action("AHelpAbout"));
    EXPECT_TRUE(Child<QToolBar>(*form, "MainToolbar")->actions().contains(contents));
    EXPECT_EQ(form->ToolbarLayer()->Items(Child<QToolBar>(*form, "MainToolbar")).back(), "AHelpContents");
}

} // namespace
