/*
 * Drives the main window's web search through its hooks: OpenAddress records each address instead
 * of opening it, and RunModal answers the SQL window with the fixture's Query, collects exception
 * reports and fails on any other window. Each test writes config.ini naming a one-row catalogue
 * plus an engine section, then shows the window and waits for its query threads, so the grids and
 * the commands' enabling have settled before anything is searched. The tests then compare the
 * recorded addresses with their percent-encoded forms, or check the engine menu, the balloon hint
 * and which commands are enabled.
 */
#include "MainFormTestSupport.h"
#include "app/BalloonHint.h"
#include "app/ExceptionDlg.h"
#include "app/browse/SQLForm.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>

// Web search from the window: the engine menu, the three commands and the address opened.

namespace {

// The first engine has title and artist templates and an "&" in its title; the second has only an
// all-fields template. With no SelectedItem line the first engine ends up checked, as the first
// searches in TheSearchBoxTermAndFieldMakeTheAddress show.
constexpr const char* TwoEngines = "[Compat]\nConfigVer=1\n"
                                   "[WebSearch]\nItemsCount=2\n"
                                   "Item_0_Title=First & Best\nItem_0_TitleURL=https://one/t?q=$SEARCHTERM\n"
                                   "Item_0_ArtistURL=https://one/a?q=$SEARCHTERM\n"
                                   "Item_1_Title=Second\nItem_1_AllURL=https://two/?q=$SEARCHTERM\n";

class MainFormWebSearchTest : public TMainFormFixture {
protected:
    void SetUp() override {
        TMainFormFixture::SetUp();
        // Recording keeps the test off the network and lets it compare the exact address strings
        // the window built.
        Hooks.OpenAddress = [this](const QString& address) { Opened.push_back(address.toStdString()); };
        // An executed SQL window takes Query from its editor, so SqlResultsAreSearchedByColumnName
        // can switch the window into SQL mode with any statement.
        Hooks.RunModal = [this](QDialog& dialog) {
            if (auto* sql = qobject_cast<TSQLForm*>(&dialog)) {
                sql->Editor()->setPlainText(Query);
                return int(QDialog::Accepted);
            }
            if (auto* report = qobject_cast<TExceptionDlg*>(&dialog))
                Reports.push_back(report->Report());
            else
                ADD_FAILURE() << "unexpected window " << dialog.objectName().toStdString();
            // Rejected makes any other window end as if cancelled.
            return int(QDialog::Rejected);
        };
        Db = Dir / "web.db3";
        // The single row carries "&", "#" and a non-ASCII letter, so the addresses built from it
        // show the encoding.
        MakeCatalogue(Db, 3, "3",
                      "INSERT INTO tablatures(title, artist, album, filename) VALUES"
                      "('Rock & Roll #9', 'Zoë Band', 'X', '/m/1.gp5');");
    }
    std::unique_ptr<TMainForm> ShowWith(const std::string& extra) {
        auto form = Show(Config(Db) + extra);
        // Rows arrive from query threads; only the idle pass after them sets the enabling of the
        // row-based commands.
        form->WaitForQueryThreads();
        RunUntilIdle();
        return form;
    }
    static QMenu* EngineMenu(const TMainForm& form) { return Child<QMenu>(form, "WebSearchMenu"); }
    static QStringList EngineTitles(const TMainForm& form) {
        QStringList titles;
        for (const QAction* item : EngineMenu(form)->actions())
            titles << item->text() + (item->isChecked() ? "*" : "");
        return titles;
    }
    static void Search(TMainForm& form, const QString& text, int field) {
        Child<QLineEdit>(form, "SearchEditBox")->setText(text);
        // Index 0 picks the title template and 1 the artist one, as the expected addresses below
        // show.
        Child<QComboBox>(form, "SearchComboBox")->setCurrentIndex(field);
        form.Action("AWebSearch")->trigger();
    }

    std::string Db;
    QString Query;
    std::vector<std::string> Opened;
    QStringList Reports;
};

TEST_F(MainFormWebSearchTest, TheMenuListsTheEnginesWithTheStoredOneCheckedAndKeepsItAtExit) {
    {
        auto form = ShowWith(std::string(TwoEngines) + "SelectedItem=1\n");
        // The menu text doubles "&" so that Qt shows it as a character rather than taking it as a
        // shortcut marker.
        EXPECT_EQ(EngineTitles(*form), QStringList({"First && Best", "Second*"}));
        EXPECT_TRUE(form->Action("AWebSearch")->isEnabled());
        // Choosing in the drop-down only selects.
        EngineMenu(*form)->actions()[0]->trigger();
        EXPECT_TRUE(Opened.empty());
        EXPECT_EQ(EngineTitles(*form), QStringList({"First && Best*", "Second"}));
    }
    // The form was destroyed at the brace, and on exit it stored the engine chosen in the
    // drop-down.
    EXPECT_EQ(TIniFile(ConfigPath).ReadInteger("WebSearch", "SelectedItem", -1), 0);
    // A position outside the list checks the first engine.
    auto form = ShowWith(std::string(TwoEngines) + "SelectedItem=5\n");
    EXPECT_EQ(EngineTitles(*form), QStringList({"First && Best*", "Second"}));
}

TEST_F(MainFormWebSearchTest, WithoutEnginesTheCommandIsDisabled) {
    auto form = ShowWith("[Compat]\nConfigVer=1\n");
    EXPECT_TRUE(EngineMenu(*form)->isEmpty());
    EXPECT_FALSE(form->Action("AWebSearch")->isEnabled());
    EXPECT_FALSE(Child<QToolButton>(*form, "WebSearchButton")->isEnabled());
    Search(*form, "x", 0);
    EXPECT_TRUE(Opened.empty());
}

// The term goes into the address percent-encoded as UTF-8, so that "&", "#" and "é" search for
// themselves; the field picks the template and an empty one falls back.
TEST_F(MainFormWebSearchTest, TheSearchBoxTermAndFieldMakeTheAddress) {
    auto form = ShowWith(TwoEngines);
    Search(*form, "AC&DC #1 café", 0);
    Search(*form, "AC&DC #1 café", 1);
    Search(*form, "x", 2); // no album template: the engine's AllURL, then its TitleURL
    EngineMenu(*form)->actions()[1]->trigger();
    Search(*form, "y z", 0);
    // Worked example: "AC&DC #1 café" becomes "AC%26DC+%231+caf%C3%A9": "&" and "#" are escaped,
    // spaces turn into "+", and "é" becomes its two UTF-8 bytes.
    EXPECT_EQ(Opened, (std::vector<std::string>{"https://one/t?q=AC%26DC+%231+caf%C3%A9",
                                                "https://one/a?q=AC%26DC+%231+caf%C3%A9", "https://one/t?q=x",
                                                "https://two/?q=y+z"}));
    // The split button runs the command.
    Child<QToolButton>(*form, "WebSearchButton")->click();
    // The box still holds "y z" and the second engine is still checked, so the click adds a fifth
    // address.
    EXPECT_EQ(Opened.size(), 5u);
    EXPECT_TRUE(Reports.empty());
}

TEST_F(MainFormWebSearchTest, AnEmptySearchBoxShowsTheHintAndOpensNothing) {
    auto form = ShowWith(TwoEngines);
    // Closing any earlier hint ensures that Current afterwards can only be the one this search
    // raised.
    TBalloonHint::CloseCurrent();
    Search(*form, "", 0);
    const TBalloonHint* hint = TBalloonHint::Current();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->Text(), "Write something here");
    EXPECT_EQ(hint->Anchor(), Child<QLineEdit>(*form, "SearchEditBox"));
    EXPECT_EQ(hint->Timeout(), 2000);
    EXPECT_TRUE(Opened.empty());
    TBalloonHint::CloseCurrent();
}

TEST_F(MainFormWebSearchTest, TheTablatureMenuSearchesTheCurrentRowsTitleOrArtist) {
    auto form = ShowWith(TwoEngines);
    ASSERT_TRUE(form->Action("AWSTitle")->isEnabled());
    form->Action("AWSTitle")->trigger();
    form->Action("AWSArtist")->trigger();
    EXPECT_EQ(Opened, (std::vector<std::string>{"https://one/t?q=Rock+%26+Roll+%239",
                                                "https://one/a?q=Zo%C3%AB+Band"}));
    const QMenu* submenu = Child<QMenu>(*form, "WebSearchPopupMenu");
    EXPECT_EQ(submenu->title(), "Web Search");
    EXPECT_EQ(submenu->actions(), (QList<QAction*>{form->Action("AWSTitle"), form->Action("AWSArtist")}));
}

// An SQL result is searched by its columns' names, in whatever order it has them; without the
// column the command is disabled.
TEST_F(MainFormWebSearchTest, SqlResultsAreSearchedByColumnName) {
    auto form = ShowWith(TwoEngines);
    const struct {
        const char* Query;
        bool TitleOn, ArtistOn;
        std::vector<std::string> Opened;
    } rows[] = {
        {"SELECT artist, title FROM tablatures",
         true,
         true,
         {"https://one/t?q=Rock+%26+Roll+%239", "https://one/a?q=Zo%C3%AB+Band"}},
        {"SELECT album, Artist FROM tablatures", false, true, {"https://one/a?q=Zo%C3%AB+Band"}},
        {"SELECT album FROM tablatures", false, false, {}},
    };
    // The second case names "Artist" with a capital and still enables the artist search, so
    // columns are matched regardless of case.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Query);
        Query = row.Query;
        form->Action("ASQLQuery")->trigger();
        form->WaitForQueryThreads();
        RunUntilIdle();
        // The search commands then take their values from the result's columns rather than from
        // the catalogue rows.
        ASSERT_TRUE(form->BrowseSession().SQLMode());
        EXPECT_EQ(form->Action("AWSTitle")->isEnabled(), row.TitleOn);
        EXPECT_EQ(form->Action("AWSArtist")->isEnabled(), row.ArtistOn);
        // Clearing per case keeps each comparison to that case's searches; a disabled command adds
        // no address.
        Opened.clear();
        form->Action("AWSTitle")->trigger();
        form->Action("AWSArtist")->trigger();
        EXPECT_EQ(Opened, row.Opened);
    }
    EXPECT_TRUE(Reports.empty());
}

// Should the engine list ever be shorter than the menu (the editor rebuilds the menu at each
// change), a search through a position that no longer exists opens nothing, silently.
TEST_F(MainFormWebSearchTest, ACheckedEngineThatNoLongerExistsOpensNothing) {
    auto form = ShowWith(std::string(TwoEngines) + "SelectedItem=1\n");
    // The list now holds one engine while the menu still has two entries and the second is
    // checked, so the search reaches past the end of the list.
    form->Engines.pop_back();
    Search(*form, "x", 3);
    RunUntilIdle();
    EXPECT_TRUE(Opened.empty());
    EXPECT_TRUE(Reports.empty());
}

} // namespace
