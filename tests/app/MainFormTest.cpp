/*
 * Checks the main window through TMainFormFixture: command captions and shortcuts, the Cannot Open
 * dialog, start with and without a catalogue, fitting saved bounds to the screen, writing settings
 * and reporting failures, replacing the open catalogue, command enabling, upgrading old
 * catalogues, restoring layout and bars, keyboard handling, dock sizing and exit. Hooks stand in
 * for modal dialogs, the file chooser and the workers' shutdown, so each test answers or counts
 * them. Settings are saved when a form is closed or destroyed, and later Start calls or
 * SavedDatabaseName read what was saved. The exit test ends the event loop, so it has to run last.
 */
#include "MainFormTestSupport.h"
#include "app/CannotOpenDlg.h"
#include "app/ExceptionDlg.h"
#include "app/NewDBForm.h"
#include "app/UpdateForm.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include <QDataStream>
#include <QGuiApplication>

#include <filesystem>
#include <limits>

namespace {

class MainFormTest : public TMainFormFixture {
protected:
    // Writes config.ini when given and shows the window; the opening at start has run on return.
    // Without a catalogue the start offers New Database, which is cancelled and counted.
    std::unique_ptr<TMainForm> Start(const std::string& config = "") {
        // Without a saved catalogue the start offers New Database; the hook counts that offer and
        // rejects it so the start goes on without one.
        if (config.find("DatabaseName=") == std::string::npos)
            WhenModal<TNewDBForm>([this](TNewDBForm& form) {
                ++NewDatabaseOffers;
                form.reject();
            });
        return Show(config);
    }

    // A current catalogue of two tablatures by two artists.
    std::string GoodCatalogue() {
        // Two tablatures by artists A and B, so SongsGrid shows 2 rows and the status reads "2
        // tablatures".
        const std::string path = Dir / "good.db3";
        MakeCatalogue(path, 3, "3",
                      "INSERT INTO tablatures(title, artist, album, filename, filesize) VALUES"
                      "('T1', 'A', 'X', '/t/1.gp5', 1), ('T2', 'B', 'Y', '/t/2.gp5', 2);");
        return path;
    }

    int NewDatabaseOffers = 0;
};

QTableView* Grid(const TMainForm& form, const char* name) {
    return Child<QTableView>(form, name);
}

// Descriptors of this process open on the file: one for each SQLite connection to it.
int OpenDescriptors(const std::string& path) {
    // canonical resolves symlinks so the path matches the targets of the /proc links; it throws if
    // the file does not exist.
    const std::filesystem::path file = std::filesystem::canonical(path);
    int count = 0;
    // Linux lists each open descriptor of the process as a symlink to its file.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // The error_code overload yields an empty path for an entry that cannot be read, and it
        // counts as no match; the bool adds 0 or 1.
        count += std::filesystem::read_symlink(entry.path(), ec) == file;
    }
    return count;
}

TEST(MainFormCommands, EachCommandHasItsNameCaptionHintPartsAndShortcut) {
    SetLocaleFolder(QV_BUILD_DIR "/locale");
    UseLanguage("en");
    TTempDir dir;
    // The form is built without hooks and never shown; only its actions are read.
    TMainForm form(SettingsFiles{dir / "config.ini", dir / "default.ini"});
    const struct {
        const char* Name;
        const char* Caption;
        const char* ToolTip;
        const char* StatusTip;
        const char* Shortcut;
    } rows[] = {
        {"AUpdateDB", "&Update", "Update", "Update database", "Ctrl+U"},
        {"ANewDB", "&New Database", "New Database", "Create new database", "Ctrl+N"},
        {"AOpenDB", "&Open Database...", "Open Database", "Open another database", "Ctrl+O"},
        {"ADBProps", "&Properties", "Properties", "Show database properties", ""},
        {"AHelpContents", "&Contents", "Help", "Show help contents", "F1"},
        {"AHelpAbout", "&About...", "About", "About Quiravel...", ""},
        {"AExit", "&Exit", "Exit", "Exit Quiravel", ""},
        {"AFind", "&Find", "Find", "Start search", ""},
        {"ARealTimeSearch", "Search while typing", "Search while typing", "Show search results while typing",
         ""},
        {"AOpenTab", "Open", "Open", "Open selected tablature", ""},
        {"AOpenTabFolder", "Open Folder", "Open Folder", "Open tablature folder", ""},
        {"ASelectArtist", "Select Artist", "Select Artist", "Show this artists's tablatures", ""},
        {"ASelectAlbum", "Select Album", "Select Album", "Show all tablatures from this album", ""},
        {"ASelectDir", "All tabs from this folder", "All tabs in this folder", "Show all tabs in this folder",
         ""},
        {"AViewArtists", "Artists", "Artists", "Show/hide artists panel", ""},
        {"AViewAlbums", "Albums", "Albums", "Show/hide albums panel", ""},
        {"AViewSearchPanel", "Search Bar", "Search Bar", "Show/hide search bar", ""},
        {"AViewToolbar", "Toolbar", "Toolbar", "Show/hide toolbar", ""},
        {"AViewMenuBar", "Menu Bar", "Menu Bar", "Show/hide menu bar", ""},
        {"AViewStatusBar", "Status Bar", "Status Bar", "Show/hide status bar", ""},
        {"AGridShort", "Short View", "List View", "Switch to list view", ""},
        {"AGridFull", "Full View", "Table View", "Switch to table view", ""},
        {"ASelectionMode", "Selection Mode", "Selection Mode", "Selection mode", ""},
        {"AColumnTitle", "Title", "Title", "Toggle Title column", ""},
        {"AColumnFilename", "File Name", "File Name", "Toggle File Name column", ""},
        {"AColumnFileDate", "File Date", "File Date", "Toggle File Date column", ""},
        {"AFolderModeOFF", "Folder contents (click to switch off)", "", "", ""},
        {"ASearchModeOFF", "Search results (click to switch off)", "", "", ""},
        {"ASQLModeOFF", "SQL query results (click to switch off)", "", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const QAction* action = form.Action(row.Name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), row.Caption);
        EXPECT_EQ(action->statusTip(), row.StatusTip);
        // The three mode-off actions leave ToolTip empty, so their tooltip is not checked.
        if (*row.ToolTip) {
            EXPECT_EQ(action->toolTip(), row.ToolTip);
        }
        // An empty shortcut string makes an empty QKeySequence, so a command with no listed
        // shortcut must have none.
        EXPECT_EQ(action->shortcut(), QKeySequence(row.Shortcut));
    }
}

TEST(CannotOpenDlg, EachButtonEndsWithItsResult) {
    const struct {
        const char* Button;
        int Result;
    } rows[] = {{"BtnOpenAnother", TCannotOpenDlg::OpenAnother},
                {"BtnCreateNew", TCannotOpenDlg::CreateNew},
                {"BtnDoNothing", QDialog::Rejected}};
    for (const auto& row : rows) {
        // A fresh dialog for each row, because each click closes it.
        TCannotOpenDlg dialog(nullptr);
        // Create New is enabled so its button can end the dialog.
        dialog.SetCanCreate(true);
        dialog.open();
        Child<QPushButton>(dialog, row.Button)->click();
        EXPECT_FALSE(dialog.isVisible()) << row.Button;
        EXPECT_EQ(dialog.result(), row.Result) << row.Button;
    }
}

TEST_F(MainFormTest, AFirstStartWithoutCatalogueRunsWithout) {
    int dialogs = 0;
    // The New Database offer goes through Start's WhenModal hook and is counted there; this
    // counter expects no other dialog.
    Hooks.RunModal = [&](QDialog&) { return ++dialogs, 0; };
    const auto form = Start(Lang);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(NewDatabaseOffers, 1);
    EXPECT_FALSE(form->BrowseSession().CatalogueOpen());
    EXPECT_EQ(form->StatusText(), "Ready");
    EXPECT_FALSE(form->Action("AFind")->isEnabled());
    EXPECT_FALSE(form->Action("ADBProps")->isEnabled());
    // Update and Open Database stay enabled with no catalogue, while Find, Properties and Open
    // need one.
    EXPECT_TRUE(form->Action("AUpdateDB")->isEnabled());
    EXPECT_FALSE(form->Action("AOpenTab")->isEnabled());
    EXPECT_TRUE(form->Action("AOpenDB")->isEnabled());
    EXPECT_EQ(Child<QComboBox>(*form, "SearchComboBox")->currentText(), "All");
    // A command's status text goes to the status bar's text while the pointer rests on it.
    form->Action("AOpenDB")->showStatusText(form.get());
    EXPECT_EQ(form->StatusText(), "Open another database");
    // The layout came from the shipped file: the window stands in the middle of the screen.
    const QPoint centre = form->screen()->availableGeometry().center();
    // A tolerance of 2 pixels allows for rounding of odd sizes when centring.
    EXPECT_LE((form->frameGeometry().center() - centre).manhattanLength(), 2);
}

namespace {

// A saved window geometry as the toolkit writes it (format 3.0), with the same rectangle for the
// frame, the normal and the window geometry.
std::string GeometryBlob(const QRect& rect, qint32 screenWidth) {
    // After the header come the frame and normal rectangles, screen number 0, two zero flag bytes,
    // the screen width and the window rectangle; the blob is base64 because the settings file
    // holds text.
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    // The stream version is pinned so QRect and the integers are written in one fixed layout.
    out.setVersion(QDataStream::Qt_4_0);
    out << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << rect << rect << qint32(0) << quint8(0)
        << quint8(0) << screenWidth << rect;
    return blob.toBase64().toStdString();
}

} // namespace

// A saved rectangle of any values, on other screens or on none, restores a window that lies wholly
// on the screen.
TEST_F(MainFormTest, SavedBoundsAreFittedToTheScreen) {
    // The extremes of qint32 make widths and offsets overflow int: Low to High spans far more than
    // 2^31.
    constexpr qint32 Low = std::numeric_limits<qint32>::min(), High = std::numeric_limits<qint32>::max();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const std::string catalogue = GoodCatalogue();
    // Covering all, inverted, far off each corner, hanging over the bottom-right and left edges,
    // and three times the screen's size.
    const QRect rects[] = {
        QRect(QPoint(Low, Low), QPoint(High, High)),
        QRect(QPoint(High, High), QPoint(Low, Low)),
        QRect(QPoint(Low, Low), QPoint(Low + 600, Low + 500)),
        QRect(QPoint(High - 600, High - 500), QPoint(High, High)),
        QRect(screen.right() - 10, screen.bottom() - 10, 675, 552),
        QRect(screen.left() - 600, screen.top() + 20, 675, 552),
        QRect(screen.left(), screen.top(), screen.width() * 3, screen.height() * 3),
    };
    for (const QRect& rect : rects)
        for (const qint32 screenWidth : {screen.width(), Low, High}) {
            SCOPED_TRACE(testing::Message() << rect.left() << "," << rect.top() << " " << rect.right() << ","
                                            << rect.bottom() << " on " << screenWidth);
            const auto form =
                Start(Config(catalogue) + "[Compat]\nLayoutVer=1\n[ExtraOptions]\nMainForm.Bounds=" +
                      GeometryBlob(rect, screenWidth) + "\n");
            // The whole frame, decorations included, must lie inside the available area.
            EXPECT_TRUE(screen.contains(form->frameGeometry()))
                << form->frameGeometry().x() << "," << form->frameGeometry().y() << " "
                << form->frameGeometry().width() << "x" << form->frameGeometry().height();
        }
}

TEST_F(MainFormTest, AWindowNeverShownLeavesTheSettingsFileAlone) {
    WriteFile(ConfigPath, Config("/somewhere/tabs.db3"));
    { TMainForm form(SettingsFiles{ConfigPath, Dir / "default.ini"}, Hooks); }
    EXPECT_EQ(FileBytes(ConfigPath), Config("/somewhere/tabs.db3"));
}

TEST_F(MainFormTest, SettingsThatCannotBeWrittenAreReported) {
    QString report;
    Hooks.RunModal = [&](QDialog& dialog) {
        if (auto* exception = qobject_cast<TExceptionDlg*>(&dialog))
            report = exception->Report();
        return 0;
    };
    // A file where the settings folder should be.
    WriteFile(Dir / "settings", "");
    ConfigPath = Dir / "settings/config.ini";
    // The window starts and is destroyed at once; the report of the failed write must name the
    // config path.
    Start().reset();
    EXPECT_TRUE(report.contains(QString::fromStdString(ConfigPath))) << report.toStdString();
}

// Closes each report that comes up while it lives, noting its first line; WhileShown runs before.
class TReportCloser {
public:
    // Every 5 ms looks for a visible exception report as the active modal widget and closes it.
    // std::exchange clears WhileShown before calling it, so the callback runs at most once.
    TReportCloser() {
        QObject::connect(&Poll, &QTimer::timeout, [this] {
            auto* report = qobject_cast<TExceptionDlg*>(QApplication::activeModalWidget());
            if (!report || !report->isVisible())
                return;
            Shown << report->Report().split('\n').front();
            if (WhileShown)
                std::exchange(WhileShown, nullptr)();
            // Accepting closes the report so a later one can be seen.
            report->accept();
        });
        Poll.start(5);
    }
    QStringList Shown;
    std::function<void()> WhileShown;

private:
    // Owned by the closer, so polling ends when the closer is destroyed.
    QTimer Poll;
};

// One report at a time, whichever way its failure came: a failure raised while the settings'
// report is open is dropped, and so is the settings' failure while another report is open.
TEST_F(MainFormTest, ReportsOfBothKindsShowOneAtATime) {
    int reports = 0;
    // When a report runs through the hook, another failure is raised from inside it; that second
    // failure must be dropped.
    Hooks.RunModal = [&](QDialog& dialog) {
        if (qobject_cast<TExceptionDlg*>(&dialog)) {
            ++reports;
            ApplicationEventsException("TMainForm", "std::runtime_error", "meanwhile");
        }
        return 0;
    };
    WriteFile(Dir / "settings", "");
    ConfigPath = Dir / "settings/config.ini";
    {
        TReportCloser closer;
        Start().reset();
        // Gives the 5 ms poll several chances to catch any report shown outside the hook.
        QTest::qWait(50);
        EXPECT_EQ(reports, 1);
        EXPECT_TRUE(closer.Shown.isEmpty()) << closer.Shown.join(", ").toStdString();
        EXPECT_FALSE(TExceptionDlg::Showing());
    }
    // Second half: a failure raised through application events shows a real report. While it is
    // open, WhileShown destroys the window, so the settings failure at destruction comes while
    // another report is open and must not reach the hook.
    reports = 0;
    TReportCloser closer;
    auto form = Start();
    closer.WhileShown = [&] { form.reset(); };
    // The report's owner, which outlives the main window.
    QWidget owner;
    owner.show();
    QApplication::setActiveWindow(&owner);
    ApplicationEventsException("TFailingWidget", "std::runtime_error", "shown");
    // Waits until the window has been destroyed and no report is left open.
    EXPECT_TRUE(WaitUntil([&] { return !form && !TExceptionDlg::Showing(); }));
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(closer.Shown, QStringList{"shown"});
}

TEST_F(MainFormTest, ACatalogueThatCannotBeOpenedOffersTheWaysOn) {
    const std::string good = GoodCatalogue();
    const std::string notDb = Dir / "notes.db3";
    WriteFile(notDb, "just some text, long enough to be no database header at all\n");
    const std::string missing = Dir / "gone.db3";
    const struct {
        std::string Path;
        int Answer;
        const char* Message; // after the path and a line break
        bool OpenAfter;
        std::string SavedName;
    } cases[] = {
        {missing, QDialog::Rejected, "File not found", false, ""},
        {missing, TCannotOpenDlg::OpenAnother, "File not found", true, good},
        {notDb, QDialog::Rejected, "file is not a database", false, notDb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path + " answered " + std::to_string(c.Answer));
        QStringList shown;
        int chosen = 0;
        // Every modal dialog gets the case's answer; only the Cannot Open dialog's text is noted.
        Hooks.RunModal = [&](QDialog& dialog) {
            if (auto* cannotOpen = qobject_cast<TCannotOpenDlg*>(&dialog))
                shown << cannotOpen->ErrorText();
            return c.Answer;
        };
        // The chooser counts its calls and always picks the good catalogue.
        Hooks.ChooseCatalogue = [&] { return ++chosen, QString::fromStdString(good); };
        auto form = Start(Config(c.Path));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0], QString::fromStdString(c.Path + "\n" + c.Message));
        EXPECT_EQ(chosen, c.OpenAfter ? 1 : 0);
        EXPECT_EQ(form->BrowseSession().CatalogueOpen(), c.OpenAfter);
        EXPECT_EQ(form->StatusText(), c.OpenAfter ? "2 tablatures" : "Database not loaded");
        EXPECT_EQ(form->Action("AFind")->isEnabled(), c.OpenAfter);
        EXPECT_EQ(Grid(*form, "SongsGrid")->model()->rowCount(), c.OpenAfter ? 2 : 0);
        form.reset();
        EXPECT_EQ(SavedDatabaseName(), c.SavedName);
    }
}

TEST_F(MainFormTest, OpenDatabaseReplacesTheCatalogueUnlessCancelled) {
    const std::string good = GoodCatalogue();
    const std::string other = Dir / "other.db3";
    MakeCatalogue(other, 3, "3",
                  "INSERT INTO tablatures(title, artist, filename) VALUES ('Only', 'C', '/t/o.gp5');");
    QString choice;
    // An empty choice acts as a cancel: the first Open Database keeps the current catalogue and
    // its two rows.
    Hooks.ChooseCatalogue = [&] { return choice; };
    auto form = Start(Config(good));
    ASSERT_TRUE(form->BrowseSession().CatalogueOpen());
    form->Action("AOpenDB")->trigger();
    EXPECT_TRUE(form->BrowseSession().CatalogueOpen());
    EXPECT_EQ(Grid(*form, "SongsGrid")->model()->rowCount(), 2);
    // The window's connection and a reader for each of the three query workers.
    EXPECT_EQ(OpenDescriptors(good), 4);
    choice = QString::fromStdString(other);
    form->Action("AOpenDB")->trigger();
    EXPECT_TRUE(form->BrowseSession().CatalogueOpen());
    EXPECT_EQ(Grid(*form, "SongsGrid")->model()->rowCount(), 1);
    EXPECT_EQ(Grid(*form, "ArtistsGrid")->model()->index(0, 0).data().toString(), "C");
    // Switching closes all four connections to the old file and opens four to the new one.
    EXPECT_EQ(OpenDescriptors(good), 0);
    EXPECT_EQ(OpenDescriptors(other), 4);
    form.reset();
    EXPECT_EQ(OpenDescriptors(other), 0);
    EXPECT_EQ(SavedDatabaseName(), other);
}

TEST_F(MainFormTest, ListCommandsNeedRowsCatalogueCommandsOnlyTheCatalogue) {
    const std::string empty = Dir / "empty.db3";
    // No rows inserted: a catalogue that opens but leaves the lists empty.
    MakeCatalogue(empty, 3, "3");
    const struct {
        std::string Path;
        bool ListCommands;
    } cases[] = {{empty, false}, {GoodCatalogue(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const auto form = Start(Config(c.Path));
        ASSERT_TRUE(form->BrowseSession().CatalogueOpen());
        EXPECT_TRUE(form->Action("AFind")->isEnabled());
        EXPECT_TRUE(form->Action("ADBProps")->isEnabled());
        // Commands on a selected tablature need rows; Find and Properties need only an open
        // catalogue.
        for (const char* name : {"AOpenTab", "AOpenTabFolder", "ASelectArtist", "ASelectAlbum", "ASelectDir"})
            EXPECT_EQ(form->Action(name)->isEnabled(), c.ListCommands) << name;
    }
}

TEST_F(MainFormTest, OpeningAVersion1CatalogueUpgradesItAndFillsTheLists) {
    const std::string old = Dir / "old.db3";
    MakeCatalogue(old, 1, "'1'",
                  "INSERT INTO tablatures(title, artist, album, filename, filesize) VALUES"
                  "('Old', 'Someone', 'First', '/t/old.gp5', 10);");
    const auto form = Start(Config(old));
    EXPECT_TRUE(form->BrowseSession().CatalogueOpen());
    // Opening raises db_ver to 3, adds an empty errors table and a filedate column that is NULL
    // for old rows.
    EXPECT_EQ(Rows(old, "SELECT iValue FROM dbinfo WHERE iKey = 'db_ver'"), (TRows{{"3"}}));
    EXPECT_EQ(Rows(old, "SELECT count(*) FROM errors"), (TRows{{"0"}}));
    EXPECT_EQ(Rows(old, "SELECT title, filedate FROM tablatures"), (TRows{{"Old", Null}}));
    EXPECT_EQ(Grid(*form, "ArtistsGrid")->model()->index(0, 0).data().toString(), "Someone");
    EXPECT_EQ(Grid(*form, "AlbumsGrid")->model()->index(0, 0).data().toString(), "First");
    EXPECT_EQ(Grid(*form, "SongsGrid")->model()->rowCount(), 1);
    EXPECT_EQ(form->StatusText(), "1 tablature");
}

TEST_F(MainFormTest, WindowPlaceBarsAndPanelsComeBackAtTheNextStart) {
    const QRect place(30, 40, 600, 480);
    {
        const auto form = Start(Lang);
        form->setGeometry(place);
        form->Action("AViewAlbums")->trigger();
        form->Action("AViewSearchPanel")->trigger();
        form->SetLargeIcons(true);
        // Closing saves the geometry, the panels and bars, the icon size and LayoutVer 1.
        form->close();
    }
    EXPECT_EQ(TIniFile(ConfigPath).Document().ReadInteger("Compat", "LayoutVer", 0), 1);
    // No config is passed, so the file written by the first window is read.
    const auto form = Start();
    EXPECT_EQ(form->geometry(), place);
    EXPECT_TRUE(Child<QDockWidget>(*form, "AlbumsPanel")->isHidden());
    EXPECT_FALSE(Child<QDockWidget>(*form, "ArtistsPanel")->isHidden());
    EXPECT_TRUE(Child<QToolBar>(*form, "SearchToolbar")->isHidden());
    EXPECT_FALSE(form->Action("AViewAlbums")->isChecked());
    EXPECT_FALSE(form->Action("AViewSearchPanel")->isChecked());
    EXPECT_TRUE(form->Action("AViewArtists")->isChecked());
    // Large icons are 32 by 32 pixels on the main toolbar.
    EXPECT_EQ(Child<QToolBar>(*form, "MainToolbar")->iconSize(), QSize(32, 32));
}

TEST_F(MainFormTest, ViewChecksFollowTheirBarOrPanelHoweverItIsHidden) {
    const auto form = Start(Lang);
    QWidget* const targets[] = {
        Child<QDockWidget>(*form, "ArtistsPanel"), Child<QDockWidget>(*form, "AlbumsPanel"),
        Child<QToolBar>(*form, "SearchToolbar"), Child<QToolBar>(*form, "MainToolbar"), form->menuBar()};
    const char* const commands[] = {"AViewArtists", "AViewAlbums", "AViewSearchPanel", "AViewToolbar",
                                    "AViewMenuBar"};
    for (size_t i = 0; i < std::size(targets); ++i) {
        SCOPED_TRACE(commands[i]);
        QAction* command = form->Action(commands[i]);
        EXPECT_TRUE(command->isChecked());
        // Closing a target by hand must clear its check; each trigger then toggles both the target
        // and the check.
        targets[i]->close();
        EXPECT_FALSE(command->isChecked());
        command->trigger();
        EXPECT_FALSE(targets[i]->isHidden());
        EXPECT_TRUE(command->isChecked());
        command->trigger();
        EXPECT_TRUE(targets[i]->isHidden());
        EXPECT_FALSE(command->isChecked());
    }
    // The status bar is not closed like the others; only its command is toggled.
    form->Action("AViewStatusBar")->trigger();
    EXPECT_TRUE(form->statusBar()->isHidden());
    EXPECT_FALSE(form->Action("AViewStatusBar")->isChecked());
}

// With the menu bar, both toolbars and both panels hidden, the status bar and the list's toolbar
// still offer the view menu; the menu bar and the status bar stay hidden at the next start.
TEST_F(MainFormTest, HiddenBarsLeaveAWayBackAndStayHiddenAtTheNextStart) {
    {
        const auto form = Start(Lang);
        for (const char* name :
             {"AViewArtists", "AViewAlbums", "AViewSearchPanel", "AViewToolbar", "AViewMenuBar"})
            form->Action(name)->trigger();
        for (QWidget* bar :
             {static_cast<QWidget*>(form->statusBar()), Child<QWidget>(*form, "GridToolbar")}) {
            SCOPED_TRACE(bar->objectName().toStdString());
            // A right click at (5, 5) inside the bar, sent straight to it; the menu it opens is
            // the active popup.
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), bar->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(bar, &click);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (const char* name : {"AViewMenuBar", "AViewToolbar", "AViewStatusBar", "AViewArtists"})
                EXPECT_TRUE(menu->actions().contains(form->Action(name))) << name;
            menu->close();
        }
        // The status bar is hidden only after its own context menu has been checked.
        form->Action("AViewStatusBar")->trigger();
        form->close();
    }
    {
        const auto form = Start();
        EXPECT_TRUE(form->menuBar()->isHidden());
        EXPECT_TRUE(form->statusBar()->isHidden());
        EXPECT_FALSE(form->Action("AViewMenuBar")->isChecked());
        EXPECT_FALSE(form->Action("AViewStatusBar")->isChecked());
        // Both bars are shown again, so the third start must see them visible.
        form->Action("AViewMenuBar")->trigger();
        form->Action("AViewStatusBar")->trigger();
        form->close();
    }
    const auto again = Start();
    EXPECT_FALSE(again->menuBar()->isHidden());
    EXPECT_FALSE(again->statusBar()->isHidden());
}

// A line edit as X11's key bindings make it: Ctrl+U is its own key, which erases the text.
class TEraseOnCtrlU : public QObject {
protected:
    // Accepting ShortcutOverride tells Qt the focused widget wants Ctrl+U as a key press rather
    // than a shortcut; the press then clears the text. The filter is installed only on a
    // QLineEdit, so the cast holds.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        if (static_cast<QKeyEvent*>(event)->keyCombination() !=
            QKeyCombination(Qt::ControlModifier, Qt::Key_U))
            return false;
        if (event->type() == QEvent::KeyPress)
            static_cast<QLineEdit*>(watched)->clear();
        event->accept();
        return true;
    }
};

// Ctrl+U in the search box, which has the focus at start, runs Update: the window's commands win
// over an editor's own binding of the key.
TEST_F(MainFormTest, WindowShortcutsWinOverTheEditorsOwn) {
    const auto form = Start(Config(GoodCatalogue()));
    QApplication::setActiveWindow(form.get());
    auto* search = Child<QLineEdit>(*form, "SearchEditBox");
    TEraseOnCtrlU x11Bindings;
    search->installEventFilter(&x11Bindings);
    search->setFocus();
    search->setText("T1");
    int updates = 0;
    WhenModal<TUpdateForm>([&](TUpdateForm& update) {
        ++updates;
        update.reject();
    });
    // Update must run once and the text stay, so the window's command took the key before the
    // editor's binding.
    QTest::keyClick(search, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(search->text(), "T1");
}

TEST_F(MainFormTest, TabGoesRoundSearchBoxFieldAndTheThreeLists) {
    const auto form = Start(Config(GoodCatalogue()));
    QApplication::setActiveWindow(form.get());
    auto* search = Child<QLineEdit>(*form, "SearchEditBox");
    QWidget* const order[] = {Child<QComboBox>(*form, "SearchComboBox"), Grid(*form, "ArtistsGrid"),
                              Grid(*form, "AlbumsGrid"), Grid(*form, "SongsGrid"), search};
    search->setFocus();
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab})
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), key);
            EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
        }
    // A hidden list is passed over.
    form->Action("AViewAlbums")->trigger();
    Grid(*form, "ArtistsGrid")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Grid(*form, "SongsGrid"));
}

TEST_F(MainFormTest, TwoPanelsDockedTogetherKeepTheirSharesWhenTheWindowGrows) {
    const auto form = Start(Lang);
    auto* artists = Child<QDockWidget>(*form, "ArtistsPanel");
    auto* albums = Child<QDockWidget>(*form, "AlbumsPanel");
    // The albums panel is stacked under the artists panel at 100 to 300, a share of about 0.25 for
    // artists, which must stay within 0.02 after the window grows by 200 pixels.
    form->splitDockWidget(artists, albums, Qt::Vertical);
    form->resizeDocks({artists, albums}, {100, 300}, Qt::Vertical);
    // Lets the dock layout apply the sizes before they are measured.
    QCoreApplication::processEvents();
    const double share = double(artists->height()) / (artists->height() + albums->height());
    form->resize(form->width(), form->height() + 200);
    QCoreApplication::processEvents();
    const double after = double(artists->height()) / (artists->height() + albums->height());
    EXPECT_NEAR(after, share, 0.02);
}

// Ending with Exit skips the close event; the workers must still be gone before the lists are, and
// the settings are kept as on any other way out, the engine checked at the end among them.
// Runs last (its suite's last test, after the other suites): it asks the event loop to end.
TEST_F(MainFormTest, ExitStopsTheWorkersBeforeTheListsGoAndKeepsTheSettings) {
    bool stopped = false;
    Hooks.WorkersStopped = [&] { stopped = true; };
    auto form =
        Start(Config(GoodCatalogue()) + "[Compat]\nConfigVer=1\n[WebSearch]\nItemsCount=2\nSelectedItem=0\n"
                                        "Item_0_Title=A\nItem_1_Title=B\n");
    // Picks the second web search item, so SelectedItem must be saved as 1.
    Child<QMenu>(*form, "WebSearchMenu")->actions()[1]->trigger();
    std::vector<bool> stoppedWhenListGone;
    // Each list model's destruction records whether the workers had already stopped.
    for (const char* name : {"ArtistsGrid", "AlbumsGrid", "SongsGrid"})
        QObject::connect(Grid(*form, name)->model(), &QObject::destroyed,
                         [&] { stoppedWhenListGone.push_back(stopped); });
    // A requery is started so a worker has work when Exit comes.
    form->RequeryArtists();
    form->Action("AExit")->trigger();
    EXPECT_TRUE(stopped);
    // Exit must not leave the status bar on the shutdown message.
    EXPECT_NE(form->StatusText(), "Shutting down...");
    form.reset();
    EXPECT_EQ(stoppedWhenListGone, std::vector<bool>(3, true));
    EXPECT_EQ(SavedDatabaseName(), Dir / "good.db3");
    EXPECT_EQ(TIniFile(ConfigPath).ReadInteger("WebSearch", "SelectedItem", -1), 1);
}

} // namespace
