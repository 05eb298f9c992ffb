/*
 * Drives the settings window on a running main form built by the fixture. A test opens the window,
 * changes controls, presses OK or Cancel or closes it, then checks the main form's settings, grid
 * layout, menus and toolbars. Many tests then restart from the saved config to see what persisted.
 * The engine editor is also built alone on a local engine list, to check its selection and button
 * rules step by step. The toolbar tests go through the toolbar layer, which reports each bar as a
 * list of action and widget names.
 */
#include "app/SettingsForm.h"
#include "MainFormTestSupport.h"
#include "app/ColorPicker.h"
#include "app/ColumnEditor.h"
#include "app/EngineEditor.h"
#include "app/ToolbarCustomizer.h"
#include "app/ToolbarLayer.h"
#include "app/browse/SongsGrid.h"
#include "settings/CodePages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>

// The settings window: OK and Cancel for each setting, the engine editor, the column editor, and
// the toolbar customisation.

namespace {

// Appended to each test config: three engines with the third selected, so the web search menu
// starts as A, B, C* (C checked). $SEARCHTERM in each address is replaced by the search text, as
// the engine menu test shows with engine B and "x".
constexpr const char* Engines = "[Compat]\nConfigVer=1\n"
                                "[WebSearch]\nItemsCount=3\nSelectedItem=2\n"
                                "Item_0_Title=A\nItem_0_AllURL=https://a/$SEARCHTERM\n"
                                "Item_1_Title=B\nItem_1_AllURL=https://b/$SEARCHTERM\n"
                                "Item_2_Title=C\nItem_2_AllURL=https://c/$SEARCHTERM\n";

class SettingsFormTest : public TMainFormFixture {
protected:
    // Each test gets a fresh catalogue holding two songs, T1 and T2.
    void SetUp() override {
        TMainFormFixture::SetUp();
        Db = Dir / "tabs.db3";
        MakeCatalogue(Db, 3, "3",
                      "INSERT INTO tablatures(title, artist, album, filename) VALUES"
                      "('T1', 'A', 'X', '/t/1.gp5'), ('T2', 'B', 'Y', '/t/2.gp5');");
    }
    // Shows the main form on that catalogue and engine list, then waits for the query threads and
    // the event queue so the grid and menus are filled before a test touches them.
    std::unique_ptr<TMainForm> Start() {
        auto form = Show(Config(Db) + Engines);
        form->WaitForQueryThreads();
        RunUntilIdle();
        return form;
    }
    // Opens the window through the main form, on the grid tab when asked. The test fails, but goes
    // on, if no visible window results. Later tests keep the returned pointer across a close and a
    // reopening, so the same window object comes back each time.
    static TSettingsForm* Open(TMainForm& form, bool onGridTab = false) {
        form.OpenSettings(onGridTab);
        TSettingsForm* window = form.SettingsForm();
        EXPECT_TRUE(window && window->isVisible());
        return window;
    }
    template <class T> static T* Part(TSettingsForm* window, const char* name) {
        return Child<T>(*window, name);
    }
    // Menu titles in order, with a trailing * on the checked engine; the fixture's engines give A,
    // B, C*.
    static QStringList EngineMenu(const TMainForm& form) {
        QStringList titles;
        for (const QAction* item : Child<QMenu>(form, "WebSearchMenu")->actions())
            titles << item->text() + (item->isChecked() ? "*" : "");
        return titles;
    }
    // The grid's field names in their present column order, for comparing moves.
    static std::vector<std::string> Fields(const TSongsGridView* grid) {
        std::vector<std::string> fields;
        for (const TGridColumn& column : grid->GridLayout().Columns)
            fields.push_back(column.Field);
        return fields;
    }
    static bool Shown(TMainForm& form, const char* field) {
        return Child<TSongsGridView>(form, "SongsGrid")->ColumnVisible(field);
    }

    std::string Db;
};

// Each row: a control changed in the window, and the setting it changes. Cancel leaves the setting;
// OK sets it, and the next start has it.
TEST_F(SettingsFormTest, OkTakesEachSettingAndCancelLeavesIt) {
    struct TRow {
        const char* Name;
        std::function<void(TSettingsForm*)> Change;
        std::function<bool(const AppSettings&)> Changed;
    };
    // Each row's Change is applied twice, before Cancel and again before OK, so it must produce
    // the same change from the state the window reopens in.
    const TRow rows[] = {
        {"RBFirst", [](TSettingsForm* w) { Part<QRadioButton>(w, "RBFirst")->setChecked(true); },
         [](const AppSettings& s) { return s.Search.SearchCompareMode == TSearchCompareMode::BeginsWith; }},
        {"RBExact", [](TSettingsForm* w) { Part<QRadioButton>(w, "RBExact")->setChecked(true); },
         [](const AppSettings& s) { return s.Search.SearchCompareMode == TSearchCompareMode::Equals; }},
        {"RBSearchFilesAndDirs",
         [](TSettingsForm* w) { Part<QRadioButton>(w, "RBSearchFilesAndDirs")->setChecked(true); },
         [](const AppSettings& s) { return s.Search.FileNameSearch == TFileNameSearch::WholePath; }},
        {"RBSearchFiles", [](TSettingsForm* w) { Part<QRadioButton>(w, "RBSearchFiles")->setChecked(true); },
         [](const AppSettings& s) { return s.Search.FileNameSearch == TFileNameSearch::FileName; }},
        {"CBRealTime", [](TSettingsForm* w) { Part<QCheckBox>(w, "CBRealTime")->setChecked(false); },
         [](const AppSettings& s) { return !s.Search.RealTimeSearch; }},
        {"CBUseThreads", [](TSettingsForm* w) { Part<QCheckBox>(w, "CBUseThreads")->setChecked(false); },
         [](const AppSettings& s) { return !s.Search.UseThreads; }},
        {"CBGridLines", [](TSettingsForm* w) { Part<QCheckBox>(w, "CBGridLines")->setChecked(false); },
         [](const AppSettings& s) { return !s.Main.GridLines; }},
        {"rbNewZip", [](TSettingsForm* w) { Part<QRadioButton>(w, "rbNewZip")->setChecked(true); },
         [](const AppSettings& s) { return s.Zip.OverwriteZip; }},
        {"cbAlwaysShow", [](TSettingsForm* w) { Part<QCheckBox>(w, "cbAlwaysShow")->setChecked(false); },
         [](const AppSettings& s) { return !s.Zip.ShowZipDlg; }},
        {"cbPreserveDirs", [](TSettingsForm* w) { Part<QCheckBox>(w, "cbPreserveDirs")->setChecked(false); },
         [](const AppSettings& s) { return !s.Zip.PreserveDirs; }},
        {"CBCodePage", [](TSettingsForm* w) { Part<QComboBox>(w, "CBCodePage")->setCurrentIndex(2); },
         [](const AppSettings& s) { return s.Lang.CodePage == 2; }},
        {"CBLanguage",
         [](TSettingsForm* w) {
             // The language box has one entry before the listed codes, so the box index is the
             // position of "de" in LanguageCodes plus one; "de" at position 1 means entry 2.
             const auto& codes = w->LanguageCodes();
             const auto de = std::find(codes.begin(), codes.end(), "de");
             Part<QComboBox>(w, "CBLanguage")->setCurrentIndex(static_cast<int>(de - codes.begin()) + 1);
         },
         [](const AppSettings&) { return CurrentLanguage() == "de"; }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Removing the config file gives every row a fresh start, so a change saved by an earlier
        // row cannot make this row pass.
        std::filesystem::remove(ConfigPath);
        {
            auto form = Start();
            const AppSettings before = form->Settings;
            row.Change(Open(*form));
            form->SettingsForm()->BtnCancelClick();
            EXPECT_FALSE(form->SettingsForm()->isVisible());
            // After Cancel the whole settings struct must equal its earlier copy, not just the
            // setting this row touched.
            EXPECT_TRUE(form->Settings == before);
            row.Change(Open(*form));
            Part<QPushButton>(form->SettingsForm(), "BtnOK")->click();
            EXPECT_FALSE(form->SettingsForm()->isVisible());
            EXPECT_TRUE(row.Changed(form->Settings));
            // After OK, the real-time search menu action must agree with the setting, whichever
            // row ran.
            EXPECT_EQ(form->Action("ARealTimeSearch")->isChecked(), form->Settings.Search.RealTimeSearch);
        }
        // The language is not a setting of the window but the one it starts in.
        if (std::string(row.Name) == "CBLanguage") {
            // The start language is read back from the config file, with default.ini passed as the
            // second file.
            EXPECT_EQ(ReadStartLanguage(SettingsFiles{ConfigPath, Dir / "default.ini"}), "de");
            continue;
        }
        // Show without config text starts from the file written at OK, so the setting must have
        // been saved there.
        auto form = Show();
        EXPECT_TRUE(row.Changed(form->Settings));
    }
    UseLanguage("en");
}

TEST_F(SettingsFormTest, TheColoursGoToTheListAtOkOnly) {
    {
        auto form = Start();
        auto* grid = Child<TSongsGridView>(*form, "SongsGrid");
        const TGridLayout before = grid->GridLayout();
        // The three colours differ from each other and from the defaults, so each one can be told
        // apart in the saved layout.
        const auto pick = [](TSettingsForm* window) {
            Part<TColorPicker>(window, "EGridEvenColor")->SetColor(QColor(0x11, 0x22, 0x33));
            Part<TColorPicker>(window, "EGridOddColor")->SetColor(QColor(0x44, 0x55, 0x66));
            Part<TColorPicker>(window, "EGridTextColor")->SetColor(QColor(0x77, 0x88, 0x99));
        };
        TSettingsForm* window = Open(*form);
        // The picker opens with the grid's current odd-row colour.
        EXPECT_EQ(Part<TColorPicker>(window, "EGridOddColor")->Color(), QColor::fromRgb(before.OddRowColor));
        pick(window);
        window->BtnCancelClick();
        // Cancel must leave the whole grid layout as it was, colours included.
        EXPECT_EQ(grid->GridLayout(), before);
        pick(Open(*form));
        form->SettingsForm()->BtnOKClick();
        // Colours are kept as 0xRRGGBB, so QColor(0x11, 0x22, 0x33) is stored as 0x112233.
        EXPECT_EQ(grid->GridLayout().EvenRowColor, 0x112233u);
        EXPECT_EQ(grid->GridLayout().OddRowColor, 0x445566u);
        EXPECT_EQ(grid->GridLayout().TextColor, 0x778899u);
    }
    // A restart must bring back the colour saved at OK.
    auto form = Show();
    EXPECT_EQ(Child<TSongsGridView>(*form, "SongsGrid")->GridLayout().OddRowColor, 0x445566u);
}

TEST_F(SettingsFormTest, OkWithoutChangesChangesNothingAndKeepsTheCheckedEngine) {
    auto form = Start();
    const AppSettings before = form->Settings;
    ASSERT_EQ(EngineMenu(*form), QStringList({"A", "B", "C*"}));
    // OK with nothing changed must keep the check on C, even though the window applies the engine
    // list again.
    Open(*form)->BtnOKClick();
    EXPECT_TRUE(form->Settings == before);
    EXPECT_EQ(EngineMenu(*form), QStringList({"A", "B", "C*"}));
}

// The editor changes the engine list and the menu at once, also when the window is then cancelled.
// The checked engine stays checked wherever it moves; when it is deleted, the first one is checked.
TEST_F(SettingsFormTest, TheEngineMenuFollowsEachEditAndKeepsTheCheckedEngine) {
    std::vector<std::string> opened;
    // The hook catches the address the web search would open, so nothing is opened for real.
    Hooks.OpenAddress = [&opened](const QString& address) { opened.push_back(address.toStdString()); };
    auto form = Start();
    TSettingsForm* window = Open(*form);
    TEngineEditor* editor = window->EngineEditor();
    auto* list = Part<QListWidget>(window, "WebSearchListBox");
    struct TStep {
        int Row;
        std::function<void()> Edit;
        QStringList Menu;
    };
    // Worked trace from A, B, C*: deleting row 0 gives B, C*; moving row 1 up gives C*, B; New
    // adds <title> at the end; typing "!" into row 1's title gives B!. Deleting row 0, the checked
    // C, moves the check to the first remaining engine, B!.
    const TStep steps[] = {
        {0, [&] { editor->BtnWSDeleteClick(); }, {"B", "C*"}},
        {1, [&] { editor->BtnWSUpClick(); }, {"C*", "B"}},
        {0, [&] { editor->BtnWSNewClick(); }, {"C*", "B", "<title>"}},
        {1, [&] { QTest::keyClicks(Part<QLineEdit>(window, "EWSTitle"), "!"); }, {"C*", "B!", "<title>"}},
        {0, [&] { editor->BtnWSDeleteClick(); }, {"B!*", "<title>"}},
    };
    for (const TStep& step : steps) {
        list->setCurrentRow(step.Row);
        step.Edit();
        EXPECT_EQ(EngineMenu(*form), step.Menu);
    }
    // Cancel does not undo the engine edits: the menu keeps the edited list.
    window->BtnCancelClick();
    EXPECT_EQ(EngineMenu(*form), QStringList({"B!*", "<title>"}));
    Child<QLineEdit>(*form, "SearchEditBox")->setText("x");
    // The web search action opens the checked engine's address with the search box's text, so B!
    // with "x" gives B's address ending in x.
    form->Action("AWebSearch")->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{"https://b/x"});
}

// Each step: the editor's action, then the titles, the selected line, whether Up, Down and Delete
// are enabled and whether the details can be edited.
TEST_F(SettingsFormTest, TheEngineEditorsRules) {
    // The editor edits this local list in place, so the loop reads the titles straight from
    // engines.
    WSEngineList engines = {{"A", "a", "", "", ""}, {"B", "", "b", "", ""}};
    TEngineEditor editor(engines);
    auto* list = Child<QListWidget>(editor, "WebSearchListBox");
    const auto button = [&](const char* name) { return Child<QPushButton>(editor, name)->isEnabled(); };
    struct TStep {
        const char* Name;
        std::function<void()> Act;
        QStringList Titles;
        int Selected;
        bool Up, Down, Delete, Details;
    };
    // Trace of the selection. Down moves the selected engine and the selection with it: 0 to 1,
    // then 1 to 2, and Down on the last does nothing. Deleting row 1 of three keeps row 1
    // selected, which is now the last. Deleting the only remaining engine leaves nothing selected,
    // and Delete with nothing selected changes nothing.
    const TStep steps[] = {
        {"nothing selected", [] {}, {"A", "B"}, -1, false, false, false, false},
        {"select the first", [&] { list->setCurrentRow(0); }, {"A", "B"}, 0, false, true, true, true},
        {"new keeps the selection",
         [&] { editor.BtnWSNewClick(); },
         {"A", "B", "<title>"},
         0,
         false,
         true,
         true,
         true},
        {"down", [&] { editor.BtnWSDownClick(); }, {"B", "A", "<title>"}, 1, true, true, true, true},
        {"down to the last",
         [&] { editor.BtnWSDownClick(); },
         {"B", "<title>", "A"},
         2,
         true,
         false,
         true,
         true},
        {"down at the last",
         [&] { editor.BtnWSDownClick(); },
         {"B", "<title>", "A"},
         2,
         true,
         false,
         true,
         true},
        {"up", [&] { editor.BtnWSUpClick(); }, {"B", "A", "<title>"}, 1, true, true, true, true},
        {"delete", [&] { editor.BtnWSDeleteClick(); }, {"B", "<title>"}, 1, true, false, true, true},
        {"delete the last", [&] { editor.BtnWSDeleteClick(); }, {"B"}, -1, false, false, false, false},
        {"delete without selection",
         [&] { editor.BtnWSDeleteClick(); },
         {"B"},
         -1,
         false,
         false,
         false,
         false},
        {"select and delete",
         [&] {
             list->setCurrentRow(0);
             editor.BtnWSDeleteClick();
         },
         {},
         -1,
         false,
         false,
         false,
         false},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Act();
        QStringList titles;
        for (const WSItem& engine : engines)
            titles << QString::fromStdString(engine.Title);
        EXPECT_EQ(titles, step.Titles);
        EXPECT_EQ(list->count(), step.Titles.size());
        EXPECT_EQ(editor.SelectedPosition(), step.Selected);
        EXPECT_EQ(button("BtnWSUp"), step.Up);
        EXPECT_EQ(button("BtnWSDown"), step.Down);
        EXPECT_EQ(button("BtnWSDelete"), step.Delete);
        EXPECT_EQ(Child<QLineEdit>(editor, "EWSTitle")->isEnabled(), step.Details);
        // While the details are disabled, the title box is also empty, so the title of a deleted
        // engine is not left behind.
        if (!step.Details) {
            EXPECT_EQ(Child<QLineEdit>(editor, "EWSTitle")->text(), "");
        }
    }
}

TEST_F(SettingsFormTest, TheTemplateBoxesEditTheSelectedEngine) {
    // The second engine's last field is the text that the all-fields template box shows.
    WSEngineList engines = {{"A", "a", "", "", ""}, {"B", "", "b", "", "all"}};
    TEngineEditor editor(engines);
    // Selecting row 1 fills the template boxes from the second engine.
    Child<QListWidget>(editor, "WebSearchListBox")->setCurrentRow(1);
    EXPECT_EQ(Child<QPlainTextEdit>(editor, "SearchURLAll")->toPlainText(), "all");
    auto* album = Child<QPlainTextEdit>(editor, "SearchUrlAlbum");
    album->setFocus();
    // Typing into the album box writes to the selected engine at once, with no OK.
    QTest::keyClicks(album, "x/$SEARCHTERM");
    QTest::keyClick(album, Qt::Key_Return); // one paragraph: Enter breaks no line
    EXPECT_EQ(engines[1].AlbumURL, "x/$SEARCHTERM");
    // The first engine is untouched: the edit goes only to the selected one.
    EXPECT_EQ(engines[0].AlbumURL, "");
}

TEST_F(SettingsFormTest, TheColumnEditorsEdges) {
    auto form = Start();
    auto* grid = Child<TSongsGridView>(*form, "SongsGrid");
    // Asking for the grid tab opens the configuration page on its second tab, index 1.
    TSettingsForm* window = Open(*form, true);
    EXPECT_EQ(window->CurrentPage(), TSettingsForm::ConfigPage);
    EXPECT_EQ(Part<QTabWidget>(window, "ConfigPage")->currentIndex(), 1);
    auto* lines = Part<QListWidget>(window, "ColumnsListBox");
    auto* width = Part<QSpinBox>(window, "SEColumnWidth");
    // No line selected: nothing to move or size.
    EXPECT_EQ(lines->currentRow(), -1);
    EXPECT_FALSE(width->isEnabled());
    EXPECT_FALSE(Part<QPushButton>(window, "BtnColumnUp")->isEnabled());
    EXPECT_FALSE(Part<QPushButton>(window, "BtnColumnDown")->isEnabled());
    // Nine columns are listed; the first is Title.
    ASSERT_EQ(lines->count(), 9);
    EXPECT_EQ(lines->item(0)->text(), "Title");

    const std::vector<std::string> before = Fields(grid);
    lines->setCurrentRow(0);
    EXPECT_TRUE(width->isEnabled());
    EXPECT_FALSE(Part<QPushButton>(window, "BtnColumnUp")->isEnabled());
    // Two Down clicks move Title from 0 to 2 in the grid itself, not only in the list, and the
    // list's selection follows it.
    window->ColumnEditor()->BtnColumnDownClick();
    window->ColumnEditor()->BtnColumnDownClick();
    EXPECT_EQ(Fields(grid)[2], before[0]);
    EXPECT_EQ(lines->currentRow(), 2);
    EXPECT_EQ(lines->item(2)->text(), "Title");
    // The width applies to the grid's column 2 at once.
    width->setValue(123);
    EXPECT_EQ(grid->ColumnWidth(2), 123);
    // Order and width stay after Cancel.
    window->BtnCancelClick();
    EXPECT_EQ(Fields(grid)[2], before[0]);
    EXPECT_EQ(grid->ColumnWidth(2), 123);
}

// Enter in a text box ends that edit only: the window stays open and OK's settings wait. Elsewhere
// Enter is still OK.
TEST_F(SettingsFormTest, EnterInATextBoxLeavesTheWindowOpen) {
    auto form = Start();
    TSettingsForm* window = Open(*form);
    // The check box is toggled, but the setting must stay as it was until OK.
    const bool realTime = form->Settings.Search.RealTimeSearch;
    Part<QCheckBox>(window, "CBRealTime")->setChecked(!realTime);
    // A line is selected in both lists so the title, template and width boxes are enabled.
    Part<QListWidget>(window, "WebSearchListBox")->setCurrentRow(0);
    Part<QListWidget>(window, "ColumnsListBox")->setCurrentRow(0);
    struct TBox {
        TSettingsForm::TPage Page;
        const char* Tabs;
        const char* Name;
        const char* Typed;
    };
    // Each box lives on the second tab of its page, so the page and then tab 1 are shown before
    // typing.
    for (const TBox box : {TBox{TSettingsForm::WebSearchPage, "WebSearchPage", "EWSTitle", "!"},
                           TBox{TSettingsForm::WebSearchPage, "WebSearchPage", "SearchUrlTitle", "x"},
                           TBox{TSettingsForm::ConfigPage, "ConfigPage", "SEColumnWidth", "7"}}) {
        SCOPED_TRACE(box.Name);
        window->ShowPage(box.Page);
        Part<QTabWidget>(window, box.Tabs)->setCurrentIndex(1);
        auto* widget = Part<QWidget>(window, box.Name);
        widget->setFocus();
        QTest::keyClicks(widget, box.Typed);
        // Return and keypad Enter arrive as different keys, so both are tried.
        QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClick(widget, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(window->isVisible());
        // Neither key pressed OK, since the toggled setting is still unapplied.
        EXPECT_EQ(form->Settings.Search.RealTimeSearch, realTime);
    }
    // The "!" typed into the title box still reached engine 0, making "A" into "A!".
    EXPECT_EQ(form->Engines[0].Title, "A!");
    // Typing "7" into the width box and pressing Enter applied the value to grid column 0.
    EXPECT_EQ(Part<QSpinBox>(window, "SEColumnWidth")->value(),
              Child<TSongsGridView>(*form, "SongsGrid")->ColumnWidth(0));
    auto* gridLines = Part<QCheckBox>(window, "CBGridLines");
    gridLines->setFocus();
    // Return on a check box acts as OK: the window closes and the toggled setting is applied.
    QTest::keyClick(gridLines, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(form->Settings.Search.RealTimeSearch, !realTime);
}

// Visibility of the first eight positions goes back at Cancel; the ninth's stays.
TEST_F(SettingsFormTest, CancelRestoresTheVisibilityOfTheFirstEightColumnsOnly) {
    auto form = Start();
    auto* grid = Child<TSongsGridView>(*form, "SongsGrid");
    const std::string second = grid->GridLayout().Columns[1].Field;
    // The ninth position is the first one that Cancel does not restore.
    const std::string ninth = grid->GridLayout().Columns[8].Field;
    ASSERT_TRUE(Shown(*form, second.c_str()));
    ASSERT_TRUE(Shown(*form, ninth.c_str()));
    // Unchecking a line hides that column in the grid at once.
    const auto hide = [](TSettingsForm* window, int line) {
        Part<QListWidget>(window, "ColumnsListBox")->item(line)->setCheckState(Qt::Unchecked);
    };
    TSettingsForm* window = Open(*form);
    hide(window, 1);
    hide(window, 8);
    EXPECT_FALSE(Shown(*form, second.c_str()));
    window->BtnCancelClick();
    EXPECT_TRUE(Shown(*form, second.c_str()));
    // After Cancel the second column is shown again, but the ninth stays hidden.
    EXPECT_FALSE(Shown(*form, ninth.c_str()));
    // After Cancel the artist column's menu action must agree with the grid's visibility.
    EXPECT_TRUE(form->Action("AColumnArtist")->isChecked() == Shown(*form, "artist"));
    hide(Open(*form), 1);
    form->SettingsForm()->BtnOKClick();
    EXPECT_FALSE(Shown(*form, second.c_str()));
}

TEST_F(SettingsFormTest, TheShortViewShowsAllColumnsWhileOpenAndComesBackAfterCancel) {
    // FullGridMode=0 starts the grid in the short view.
    auto form = Show(Config(Db) + "FullGridMode=0\n");
    form->WaitForQueryThreads();
    auto* grid = Child<TSongsGridView>(*form, "SongsGrid");
    ASSERT_FALSE(grid->IsFullView());
    TSettingsForm* window = Open(*form);
    EXPECT_TRUE(grid->IsFullView());
    EXPECT_TRUE(Part<QListWidget>(window, "ColumnsListBox")->item(1)->checkState() == Qt::Checked);
    window->BtnCancelClick();
    // Cancel goes back to the short view, where the artist column is hidden again.
    EXPECT_FALSE(grid->IsFullView());
    EXPECT_FALSE(form->Settings.Main.FullGridMode);
    EXPECT_FALSE(Shown(*form, "artist"));
}

TEST_F(SettingsFormTest, TheMainWindowIsDisabledWhileOpenExceptOnTheToolbarPage) {
    auto form = Start();
    // The controls are checked one by one, not only through the form, to be sure each of them is
    // disabled.
    QWidget* const controls[] = {Child<QWidget>(*form, "ArtistsGrid"), Child<QWidget>(*form, "SearchEditBox"),
                                 Child<QWidget>(*form, "SearchComboBox"),
                                 Child<QWidget>(*form, "ArtistsScrollBar")};
    TSettingsForm* window = Open(*form);
    EXPECT_FALSE(form->isEnabled());
    for (QWidget* control : controls)
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // On the toolbar page the main form is enabled, so its toolbars can be used, but the artists
    // grid stays disabled.
    Part<QToolButton>(window, "BtnGUI")->click();
    EXPECT_EQ(window->CurrentPage(), TSettingsForm::GUIPage);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(controls[0]->isEnabled());
    Part<QToolButton>(window, "BtnWebSearch")->click();
    // Leaving the toolbar page disables the main form again.
    EXPECT_FALSE(form->isEnabled());
    window->close();
    EXPECT_FALSE(window->isVisible());
    // Closing the window re-enables the form and every listed control.
    EXPECT_TRUE(form->isEnabled());
    for (QWidget* control : controls)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    // Reopened on the toolbar page, the main window stays usable.
    Part<QToolButton>(window, "BtnGUI")->click();
    Open(*form);
    EXPECT_TRUE(form->isEnabled());
    window->BtnCancelClick();
}

TEST_F(SettingsFormTest, TheWindowHoldsItsTextsInEveryLanguage) {
    for (const char* language : {"en", "de", "ru"}) {
        SCOPED_TRACE(language);
        // Each language starts without a saved config, from a config holding only the language and
        // the catalogue.
        std::filesystem::remove(ConfigPath);
        UseLanguage(language);
        auto form = Show(std::string("[Lang]\nLanguage=") + language + "\n[Main]\nDatabaseName=" + Db + "\n");
        TSettingsForm* window = Open(*form);
        for (auto page : {TSettingsForm::ConfigPage, TSettingsForm::WebSearchPage, TSettingsForm::GUIPage}) {
            window->ShowPage(page);
            // Every visible widget must be at least as wide as the smaller of its minimum size
            // hint and its size hint, so no text is clipped in this language.
            for (const QWidget* w : window->findChildren<QWidget*>())
                if (w->isVisible() && !w->visibleRegion().isNull()) {
                    EXPECT_GE(w->width(), std::min(w->minimumSizeHint().width(), w->sizeHint().width()))
                        << w->objectName().toStdString();
                }
        }
        // The toolbar page's lists show their usual captions whole beside their images.
        for (const char* name : {"CommandsList", "ToolbarItemsList"}) {
            const auto* list = window->findChild<QListWidget*>(name);
            ASSERT_NE(list, nullptr) << name;
            const QFontMetrics metrics = list->fontMetrics();
            for (int i = 0; i < list->count(); ++i) {
                const int text = metrics.horizontalAdvance(list->item(i)->text());
                // Only captions up to 30 average characters wide are checked; longer ones may be
                // cut.
                if (text <= metrics.averageCharWidth() * 30) {
                    EXPECT_LE(text + list->iconSize().width(), list->viewport()->width())
                        << name << ": " << list->item(i)->text().toStdString();
                }
            }
        }
        // The window must be at least 445 by 440, whatever the language.
        EXPECT_GE(window->width(), 445);
        EXPECT_GE(window->height(), 440);
        window->BtnCancelClick();
    }
    UseLanguage("en");
}

// A toolbar's items, a shortcut and the icon size act at once and come back at the next start.
TEST_F(SettingsFormTest, ToolbarChangesAndShortcutsSurviveARestart) {
    QStringList defaults, changed;
    {
        auto form = Start();
        TSettingsForm* window = Open(*form);
        Part<QToolButton>(window, "BtnGUI")->click();
        TToolbarCustomizer* customizer = window->Customizer();
        auto* toolbar = Child<QToolBar>(*form, "MainToolbar");
        TToolbarLayer* layer = form->ToolbarLayer();
        // Items gives action and widget names in bar order, with "-" for a separator.
        defaults = layer->Items(toolbar);
        ASSERT_EQ(defaults.mid(0, 3), QStringList({"AUpdateDB", "-", "AZip"}));
        changed = defaults;
        // Bar 0 is the main toolbar.
        customizer->SelectBar(0);
        auto* commands = Part<QListWidget>(window, "CommandsList");
        const QList<QListWidgetItem*> about = commands->findItems("About...", Qt::MatchExactly);
        ASSERT_EQ(about.size(), 1);
        commands->setCurrentItem(about[0]);
        // AddSelected appends the selected command at the end of the bar.
        customizer->AddSelected();
        changed << "AHelpAbout";
        EXPECT_EQ(layer->Items(toolbar), changed);
        EXPECT_EQ(toolbar->actions().back(), form->Action("AHelpAbout"));
        Part<QListWidget>(window, "ToolbarItemsList")->setCurrentRow(0);
        // Removing row 0 takes AUpdateDB off the front of the bar.
        customizer->RemoveSelected();
        changed.removeFirst();
        EXPECT_EQ(layer->Items(toolbar), changed);
        // The archive button is still the split button after the bar was refilled.
        EXPECT_EQ(Child<QToolButton>(*form, "ZipButton")->popupMode(), QToolButton::MenuButtonPopup);

        // A shortcut that another command has is refused with a warning.
        Part<QListWidget>(window, "ToolbarItemsList")->setCurrentRow(static_cast<int>(changed.size()) - 1);
        // Ctrl+U belongs to another command, so it is refused, the warning names that command, and
        // the selected action keeps no shortcut.
        EXPECT_FALSE(customizer->AssignShortcut(QKeySequence("Ctrl+U")));
        EXPECT_TRUE(customizer->ShortcutWarning().contains("Update"))
            << customizer->ShortcutWarning().toStdString();
        EXPECT_EQ(form->Action("AHelpAbout")->shortcut(), QKeySequence());
        EXPECT_TRUE(customizer->AssignShortcut(QKeySequence("Ctrl+Shift+A")));
        EXPECT_EQ(form->Action("AHelpAbout")->shortcut(), QKeySequence("Ctrl+Shift+A"));
        // Large images switch the bars to 32 by 32 icons at once.
        Part<QRadioButton>(window, "RBLargeImages")->click();
        EXPECT_EQ(toolbar->iconSize(), QSize(32, 32));
        // Cancel does not undo the toolbar page: the large-icon setting stays set.
        window->BtnCancelClick();
        EXPECT_TRUE(form->Settings.Main.LargeIcons);
    }
    // A restart brings back the items, the shortcut and the icon size, the last one on the search
    // bar too.
    auto form = Show();
    EXPECT_EQ(form->ToolbarLayer()->Items(Child<QToolBar>(*form, "MainToolbar")), changed);
    EXPECT_EQ(form->Action("AHelpAbout")->shortcut(), QKeySequence("Ctrl+Shift+A"));
    EXPECT_EQ(Child<QToolBar>(*form, "SearchToolbar")->iconSize(), QSize(32, 32));
    // Back to the defaults.
    TSettingsForm* window = Open(*form);
    // The reset puts the default items back and clears the added shortcut at once.
    Part<QPushButton>(window, "BtnResetToolbars")->click();
    EXPECT_EQ(form->ToolbarLayer()->Items(Child<QToolBar>(*form, "MainToolbar")), defaults);
    EXPECT_EQ(form->Action("AHelpAbout")->shortcut(), QKeySequence());
    window->BtnCancelClick();
}

// A drop changes the bar's list first; the bar takes the list's order once the drop is done.
TEST_F(SettingsFormTest, TheBarFollowsWhatIsDroppedOnItsList) {
    auto form = Start();
    TSettingsForm* window = Open(*form);
    Part<QToolButton>(window, "BtnGUI")->click();
    auto* toolbar = Child<QToolBar>(*form, "MainToolbar");
    auto* items = Part<QListWidget>(window, "ToolbarItemsList");
    QStringList expected = form->ToolbarLayer()->Items(toolbar);
    ASSERT_EQ(expected.first(), "AUpdateDB");
    // A drop is simulated by inserting a list item that carries the action name in its user-role
    // data.
    auto* dropped = new QListWidgetItem("About");
    dropped->setData(Qt::UserRole, "AHelpAbout");
    items->insertItem(1, dropped);
    // The bar is refilled only after the event queue is run, once the drop is done.
    RunUntilIdle();
    expected.insert(1, "AHelpAbout");
    EXPECT_EQ(form->ToolbarLayer()->Items(toolbar), expected);
    // Moves the first row past the last, to the end of the list.
    items->model()->moveRow({}, 0, {}, items->count());
    RunUntilIdle();
    expected.move(0, expected.size() - 1);
    EXPECT_EQ(form->ToolbarLayer()->Items(toolbar), expected);
    // What is on the bar is no longer offered beside it.
    EXPECT_TRUE(Part<QListWidget>(window, "CommandsList")->findItems("About...", Qt::MatchExactly).isEmpty());
    window->BtnCancelClick();
}

// The grid bar is fixed: the customisation offers the main and search bars only, and a grid bar
// that an earlier version let the user empty comes back whole.
TEST_F(SettingsFormTest, TheGridBarCannotBeCustomised) {
    // The config left the grid bar with one item, as an earlier version could save it.
    auto form = Show(Config(Db) + "[Items]\nBar.GridToolbar=AGridFull\n");
    auto* grid = Child<QToolBar>(*form, "GridToolbar");
    const std::vector<QToolBar*> bars = {Child<QToolBar>(*form, "MainToolbar"),
                                         Child<QToolBar>(*form, "SearchToolbar")};
    // Only the main and search bars are offered for customisation.
    EXPECT_EQ(form->ToolbarLayer()->Bars(), bars);
    // The grid bar comes back whole, whatever its saved items were.
    for (const char* name : {"AFolderModeOFF", "ASearchModeOFF", "ASQLModeOFF", "AGridShort", "AGridFull"})
        EXPECT_TRUE(grid->actions().contains(form->Action(name))) << name;
    EXPECT_TRUE(Child<QLabel>(*form, "SongsInfoLabel")->isVisibleTo(form.get()));
    // No ModeOFF action is offered for the customisable bars.
    for (QToolBar* bar : bars)
        for (const QAction* offered : form->ToolbarLayer()->Offered(bar))
            EXPECT_FALSE(offered->objectName().endsWith("ModeOFF")) << offered->objectName().toStdString();
}

TEST_F(SettingsFormTest, TheSearchBarsWidgetsCanBeMovedAndKeepWorking) {
    auto form = Start();
    TToolbarLayer* layer = form->ToolbarLayer();
    auto* bar = Child<QToolBar>(*form, "SearchToolbar");
    const QStringList defaults = layer->Items(bar);
    // The search bar's defaults mix widgets (label, edit box, combo box) and actions under one
    // list of names.
    ASSERT_EQ(defaults, QStringList({"FindLabelItem", "SearchEditBoxItem", "SearchComboBoxItem", "AFind",
                                     "WebSearchSubmenu"}));
    // Duplicate and unknown names are dropped: the second SearchEditBoxItem and ANoSuch do not
    // appear.
    layer->SetItems(bar, {"WebSearchSubmenu", "SearchEditBoxItem", "SearchEditBoxItem", "AFind", "ANoSuch"});
    EXPECT_EQ(layer->Items(bar), QStringList({"WebSearchSubmenu", "SearchEditBoxItem", "AFind"}));
    // A widget belongs to its own bar only.
    layer->SetItems(Child<QToolBar>(*form, "MainToolbar"), {"SearchComboBoxItem", "AUpdateDB"});
    EXPECT_EQ(layer->Items(Child<QToolBar>(*form, "MainToolbar")), QStringList({"AUpdateDB"}));
    RunUntilIdle();
    auto* box = Child<QLineEdit>(*form, "SearchEditBox");
    EXPECT_TRUE(box->isVisibleTo(form.get()));
    // The web search button is still a split button after the bar was refilled.
    EXPECT_EQ(Child<QToolButton>(*form, "WebSearchButton")->popupMode(), QToolButton::MenuButtonPopup);
    // Putting the defaults back shows the combo box again once the event queue has run.
    layer->SetItems(bar, defaults);
    EXPECT_EQ(layer->Items(bar), defaults);
    RunUntilIdle();
    EXPECT_TRUE(Child<QComboBox>(*form, "SearchComboBox")->isVisibleTo(form.get()));
}

} // namespace

namespace {

// The code page chosen in the window is the one of the Excel file, as --encoding gives it on the
// command line: Cyrillic letters survive in CP1251 and become "?" in the Western code page.
TEST_F(SettingsFormTest, TheChosenCodePageReachesTheExcelExport) {
    // A catalogue with one song whose title is in Cyrillic.
    const std::string db = Dir / "cyrillic.db3";
    MakeCatalogue(db, 3, "3",
                  "INSERT INTO tablatures(title, artist, filename) VALUES ('Привет', 'A', '/t/1.gp5');");
    const std::string target = Dir / "out.xls";
    // The hook hands the target path straight back, so no file dialog is shown.
    Hooks.ChooseSaveFile = [&](QFileDialog&) { return QString::fromStdString(target); };
    // The bytes searched for in the exported file; they must appear only when the code page at
    // position 2 is chosen.
    const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
    for (const int position : {0, 2}) {
        SCOPED_TRACE(position);
        std::filesystem::remove(target);
        auto form = Show("[Lang]\nLanguage=en\nCodePage=" + std::to_string(position) +
                         "\n[Main]\nDatabaseName=" + db + "\n");
        form->WaitForQueryThreads();
        // Position 0 gives an empty code page name and position 2 gives CP1251.
        ASSERT_EQ(CodePageAt(form->Settings.Lang.CodePage), position ? "CP1251" : "");
        form->Action("AExportXLS")->trigger();
        // The file is read whole in binary, so its bytes are compared without any conversion.
        std::ifstream in(target, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The export must have written something, or the search below would prove nothing.
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.find(cp1251) != std::string::npos, position == 2);
    }
}

} // namespace
