/*
 * Drives the main form's artists and albums lists with single events and checks what each event
 * chose. Every case opens a fresh form on a five-tablature catalogue. Prepare rebuilds the
 * starting choice through real clicks, Act sends the one event, and each step waits on
 * WaitForQueryThreads so the checks see settled lists. The bool parameter runs everything once in
 * place and once with worker threads. Two more tests cover a double click on a lone search hit and
 * the colours of a chosen heading against a current row.
 */
#include "MainFormTestSupport.h"
#include "app/ReadableColors.h"
#include "app/browse/GridDelegates.h"
#include "app/browse/SQLForm.h"

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QWheelEvent>

// The artists and albums lists driven by mouse, keys, wheel and their scroll bars.

namespace {

// Chooses which grid, and with it which scroll bar, a case and its event work on.
enum TList { Artists, Albums };
// Browsing means none of the search, SQL or folder flags is set, since the test compares each flag
// with its own mode.
enum TMode { Browsing, Search, Sql, Folder };
// Click: left press and release. Press: right press and release, which is no click.
enum TEvent { None, Click, Press, DoubleClick, Key, Wheel, BarLineUp, BarLineDown, BarPageDown, BarThumb };
// Used as a row argument, this value makes Target aim at the centre of the header viewport instead
// of a cell; real rows are never negative, so it cannot clash with one.
constexpr int Heading = -1;

// Artists descending: Gamma, Beta, Alpha, the nameless one. Albums ascending: A1 B1 B2 G1 U1.
constexpr const char* Tablatures = "INSERT INTO tablatures(title, artist, album, filename) VALUES"
                                   "('T1', 'Beta', 'B1', '/m/b/1.gp5'), ('T2', 'Beta', 'B2', '/m/b/2.gp5'),"
                                   "('T3', 'Alpha', 'A1', '/m/a/3.gp5'), ('T4', '', 'U1', '/m/u/4.gp5'), "
                                   "('T5', 'Gamma', 'G1', '/m/g/5.gp5');";
constexpr const char* SearchText = "a"; // every artist and album but the nameless one's
constexpr const char* FolderPath = "/m/b";

// The defaults match a freshly opened form: both headings chosen, rows 0 and no mode, which is
// what Opened copies. An All flag that is set makes Prepare right-click the heading after clicking
// the row, so the row stays current while the heading is chosen.
struct TBefore {
    bool AllArtists = true;
    bool AllAlbums = true;
    int ArtistRow = 0;
    int AlbumRow = 0;
    TMode Mode = Browsing;
};

// Artist and Album are the grids' current cell texts even when a heading is chosen, as in the
// opened case that expects Gamma and A1. Caption stays "Albums" in every case whose artists
// heading is chosen.
struct TAfter {
    bool AllArtists;
    bool AllAlbums;
    TMode Mode;
    const char* Artist; // the lists' current values
    const char* Album;
    const char* Info;
    int Tabs; // rows of the tablature list
    const char* Caption = "Albums";
};

// Arg is read by event: a row or Heading for mouse events, a Qt key code for Key, an angle delta
// for Wheel and a slider position for BarThumb.
struct TCase {
    const char* Name;
    TList List;
    TEvent Event;
    int Arg; // row or Heading, key, wheel delta, thumb position
    TBefore Before;
    TAfter After;
};

// OnGamma and OnBeta choose artist row 0 or 1 and leave the albums heading chosen; OnBetaB1 also
// chooses the first album, B1.
const TBefore Opened{};
const TBefore OnGamma{false, true, 0, 0};
const TBefore OnBeta{false, true, 1, 0};
const TBefore OnBetaB1{false, false, 1, 0};

// clang-format off
const TCase Cases[] = {
    {"opening with no mode", Artists, None, 0, Opened,
     {true, true, Browsing, "Gamma", "A1", "", 5}},
    {"Up on the first artist", Artists, Key, Qt::Key_Up, OnGamma,
     {true, true, Browsing, "Gamma", "A1", "", 5}},
    {"Up elsewhere moves up", Artists, Key, Qt::Key_Up, OnBeta,
     {false, true, Browsing, "Gamma", "G1", "Gamma", 1, "Albums (Gamma)"}},
    {"Down on the heading stays on the first artist", Artists, Key, Qt::Key_Down, Opened,
     {false, true, Browsing, "Gamma", "G1", "Gamma", 1, "Albums (Gamma)"}},
    {"Page Down on the heading", Artists, Key, Qt::Key_PageDown, Opened,
     {false, true, Browsing, "Gamma", "G1", "Gamma", 1, "Albums (Gamma)"}},
    {"a letter on the heading leaves it", Artists, Key, Qt::Key_B, Opened,
     {false, true, Browsing, "Beta", "B1", "Beta", 2, "Albums (Beta)"}},
    {"Shift on the heading", Artists, Key, Qt::Key_Shift, Opened,
     {true, true, Browsing, "Gamma", "A1", "", 5}},
    {"click on an artist", Artists, Click, 2, Opened,
     {false, true, Browsing, "Alpha", "A1", "Alpha", 1, "Albums (Alpha)"}},
    {"artist without a name", Artists, Click, 3, Opened,
     {false, true, Browsing, "", "U1", "unknown artist", 1, "Albums (unknown artist)"}},
    {"any button on the heading", Artists, Press, Heading, OnBeta,
     {true, true, Browsing, "Beta", "A1", "", 5}},
    {"artist and album", Albums, Click, 1, OnBeta,
     {false, false, Browsing, "Beta", "B2", "Beta > B2", 1, "Albums (Beta)"}},
    {"album without artist", Albums, Click, 2, Opened,
     {true, false, Browsing, "Gamma", "B2", "B2", 1}},
    {"albums heading", Albums, Click, Heading, {false, false, 1, 1},
     {false, true, Browsing, "Beta", "B2", "Beta", 2, "Albums (Beta)"}},
    {"Up on the first album", Albums, Key, Qt::Key_Up, OnBetaB1,
     {false, true, Browsing, "Beta", "B1", "Beta", 2, "Albums (Beta)"}},
    {"Down on the albums heading", Albums, Key, Qt::Key_Down, OnBeta,
     {false, false, Browsing, "Beta", "B1", "Beta > B1", 1, "Albums (Beta)"}},
    {"wheel up on the first artist", Artists, Wheel, 120, OnGamma,
     {true, true, Browsing, "Gamma", "A1", "", 5}},
    {"wheel down on the heading", Artists, Wheel, -120, Opened,
     {false, true, Browsing, "Gamma", "G1", "Gamma", 1, "Albums (Gamma)"}},
    {"wheel down moves to the next artist", Artists, Wheel, -120, OnGamma,
     {false, true, Browsing, "Beta", "B1", "Beta", 2, "Albums (Beta)"}},
    {"wheel up moves to the previous artist", Artists, Wheel, 120, OnBeta,
     {false, true, Browsing, "Gamma", "G1", "Gamma", 1, "Albums (Gamma)"}},
    {"two notches move two artists", Artists, Wheel, -240, OnGamma,
     {false, true, Browsing, "Alpha", "A1", "Alpha", 1, "Albums (Alpha)"}},
    {"wheel down on the last artist stays", Artists, Wheel, -120, {false, true, 3, 0},
     {false, true, Browsing, "", "U1", "unknown artist", 1, "Albums (unknown artist)"}},
    {"wheel down moves to the next album", Albums, Wheel, -120, OnBetaB1,
     {false, false, Browsing, "Beta", "B2", "Beta > B2", 1, "Albums (Beta)"}},
    {"wheel up to the artists heading ends folder mode", Artists, Wheel, 120, {false, true, 0, 0, Folder},
     {true, true, Browsing, "Gamma", "A1", "", 5}},
    {"wheel up to the albums heading keeps it", Albums, Wheel, 120, {false, false, 1, 0, Folder},
     {false, true, Folder, "Beta", "B1", FolderPath, 2, "Albums (Beta)"}},
    {"bar line up on the first artist keeps the album choice", Artists, BarLineUp, 0, {false, false, 0, 0},
     {true, false, Browsing, "Gamma", "A1", "A1", 1}},
    {"bar line up on the first album", Albums, BarLineUp, 0, OnBetaB1,
     {false, true, Browsing, "Beta", "B1", "Beta", 2, "Albums (Beta)"}},
    {"bar line down from the heading", Artists, BarLineDown, 0, Opened,
     {false, true, Browsing, "Beta", "B1", "Beta", 2, "Albums (Beta)"}},
    {"bar line down", Artists, BarLineDown, 0, OnBeta,
     {false, true, Browsing, "Alpha", "A1", "Alpha", 1, "Albums (Alpha)"}},
    {"bar page down from the heading", Artists, BarPageDown, 0, Opened,
     {false, true, Browsing, "", "U1", "unknown artist", 1, "Albums (unknown artist)"}},
    {"thumb down from the heading", Artists, BarThumb, 2, Opened,
     {false, true, Browsing, "Alpha", "A1", "Alpha", 1, "Albums (Alpha)"}},
    {"thumb to the top on the heading", Artists, BarThumb, 0, {true, true, 1, 0},
     {true, true, Browsing, "Gamma", "A1", "", 5}},
    {"a press on a cell leaves SQL mode", Artists, Press, 1, {false, true, 1, 0, Sql},
     {false, true, Browsing, "Beta", "B1", "Beta", 2, "Albums (Beta)"}},
    {"a click on the heading leaves folder mode", Artists, Click, Heading, {true, true, 0, 0, Folder},
     {true, true, Browsing, "Gamma", "A1", "", 5}},
    {"double click on a found artist", Artists, DoubleClick, 1, {true, true, 0, 0, Search},
     {false, true, Browsing, "Beta", "B1", "Beta", 2, "Albums (Beta)"}},
    {"double click on a found album", Albums, DoubleClick, 2, {true, true, 0, 0, Search},
     {true, false, Browsing, "Gamma", "B2", "B2", 1}},
    {"double click on the heading of found artists", Artists, DoubleClick, Heading, {false, true, 1, 0, Search},
     {true, true, Browsing, "Gamma", "A1", "", 5}},
    {"a click on a found artist", Artists, Click, 1, {true, true, 0, 0, Search},
     {false, true, Search, "Beta", "B1", "Search Results (a)", 2, "Albums (Beta)"}},
};
// clang-format on

class SideListNavigationTest : public TMainFormFixture, public testing::WithParamInterface<bool> {
protected:
    // The catalogue is rebuilt before each test from the Tablatures rows, and every test then
    // starts its forms on it.
    void SetUp() override {
        TMainFormFixture::SetUp();
        MakeCatalogue(Dir / "nav.db3", 3, "3", Tablatures);
        // Modal dialogs never block here: the SQL window gets a query for album B2 and every
        // dialog reports Accepted, so a Sql start state takes no further input.
        Hooks.RunModal = [](QDialog& dialog) {
            if (auto* sql = qobject_cast<TSQLForm*>(&dialog))
                sql->Editor()->setPlainText("SELECT * FROM tablatures WHERE album = 'B2'");
            return int(QDialog::Accepted);
        };
    }

    std::unique_ptr<TMainForm> Start() {
        // The bool parameter becomes UseThreads, and the suite names the two runs Workers and
        // InPlace.
        auto form = Show(Config(Dir / "nav.db3") + "ArtistsSortDirection=0\n[Search]\nRealTimeSearch=0\n" +
                         "UseThreads=" + (GetParam() ? "1" : "0") + "\n");
        // The opening queries must finish before Prepare clicks, or the grids could still be
        // empty.
        form->WaitForQueryThreads();
        return form;
    }
};

QTableView* Grid(const TMainForm& form, TList list) {
    return Child<QTableView>(form, list == Artists ? "ArtistsGrid" : "AlbumsGrid");
}

QScrollBar* Bar(const TMainForm& form, TList list) {
    return Child<QScrollBar>(form, list == Artists ? "ArtistsScrollBar" : "AlbumsScrollBar");
}

// An invalid current index also yields "", so an empty result cannot tell the nameless artist from
// no current row.
std::string CurrentValue(const QTableView* grid) {
    return grid->currentIndex().data().toString().toStdString();
}

// The widget and point that a mouse event on a row or on the heading goes to.
std::pair<QWidget*, QPoint> Target(QTableView* grid, int row) {
    if (row == Heading)
        return {grid->horizontalHeader()->viewport(), grid->horizontalHeader()->viewport()->rect().center()};
    return {grid->viewport(), grid->visualRect(grid->model()->index(row, 0)).center()};
}

// The centre of one part of the bar as its style lays it out.
QPoint BarPart(QScrollBar* bar, QStyle::SubControl part) {
    // The option mirrors the bar's range, position and steps so that subControlRect returns the
    // same layout the bar paints and hit-tests; a stale option could put the arrow's centre
    // somewhere else.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
}

void TurnWheel(QWidget* viewport, int delta) {
    // The event carries a vertical angle delta only; a delta of 120 is one standard notch,
    // positive turns up and negative turns down. sendEvent delivers it at once, with no event loop
    // pass.
    const QPoint at = viewport->rect().center();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

// Builds the state before the event as the user would: a search, presses on rows and headings,
// the SQL window, All tabs from this folder.
void Prepare(TMainForm& form, const TBefore& before) {
    // The search runs first, so the row clicks below land on search results, not on the full
    // lists.
    if (before.Mode == Search) {
        Child<QLineEdit>(form, "SearchEditBox")->setText(SearchText);
        form.Action("AFind")->trigger();
        form.WaitForQueryThreads();
    }
    // Artists come before albums because choosing an artist refills the album list. For example,
    // Beta leaves B1 and B2, so AlbumRow then counts within Beta's albums.
    for (const TList list : {Artists, Albums}) {
        QTableView* grid = Grid(form, list);
        const auto [row, rowAt] = Target(grid, list == Artists ? before.ArtistRow : before.AlbumRow);
        // The row is always clicked, even for an All state, so the current index sits on ArtistRow
        // or AlbumRow before the heading is chosen.
        QTest::mouseClick(row, Qt::LeftButton, {}, rowAt);
        form.WaitForQueryThreads();
        if (list == Artists ? before.AllArtists : before.AllAlbums) {
            const auto [heading, headingAt] = Target(grid, Heading);
            // A right press and release is no click, yet on a heading it still chooses all, as the
            // "any button on the heading" case expects.
            QTest::mouseClick(heading, Qt::RightButton, {}, headingAt);
            form.WaitForQueryThreads();
        }
    }
    // SQL and folder modes are entered last, after both lists hold their choice, and the final
    // wait covers whatever query they start.
    if (before.Mode == Sql)
        form.Action("ASQLQuery")->trigger();
    if (before.Mode == Folder)
        form.Action("ASelectDir")->trigger();
    form.WaitForQueryThreads();
}

void Act(TMainForm& form, const TCase& c) {
    QTableView* grid = Grid(form, c.List);
    QScrollBar* bar = Bar(form, c.List);
    // Target is worked out for every event, but only Click, Press and DoubleClick use its widget
    // and point.
    const auto [widget, at] = Target(grid, c.Arg);
    switch (c.Event) {
    case None:
        break;
    case Click:
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        break;
    case Press:
        QTest::mouseClick(widget, Qt::RightButton, {}, at);
        break;
    case DoubleClick:
        // The first click chooses the row the way a real double click's first press would, before
        // the double-click event arrives.
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
        break;
    case Key:
        // Keys go to the grid itself, whose key handling moves the current index, rather than to
        // its viewport.
        QTest::keyClick(grid, Qt::Key(c.Arg));
        break;
    case Wheel:
        TurnWheel(grid->viewport(), c.Arg);
        break;
    case BarLineUp:
        QTest::mouseClick(bar, Qt::LeftButton, {}, BarPart(bar, QStyle::SC_ScrollBarSubLine));
        break;
    case BarLineDown:
        QTest::mouseClick(bar, Qt::LeftButton, {}, BarPart(bar, QStyle::SC_ScrollBarAddLine));
        break;
    case BarPageDown:
        // A page step is triggered directly, so the test need not find a spot on the bar's page
        // area.
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case BarThumb:
        // Moving the slider stands for a thumb drag; with Arg 2 from the heading the artists land
        // on row 2, Alpha.
        bar->setSliderPosition(c.Arg);
        break;
    }
    form.WaitForQueryThreads();
}

TEST_P(SideListNavigationTest, EventsOnTheSideListsChangeTheChoiceModesAndInfoLine) {
    // Each case starts its own form, so no choice or mode carries over from the case before.
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        const auto form = Start();
        Prepare(*form, c.Before);
        Act(*form, c);
        const TAfter& after = c.After;
        const TBrowseSession& browse = form->BrowseSession();
        EXPECT_EQ(browse.AllArtists(), after.AllArtists);
        EXPECT_EQ(browse.AllAlbums(), after.AllAlbums);
        EXPECT_EQ(browse.SearchMode(), after.Mode == Search);
        EXPECT_EQ(browse.SQLMode(), after.Mode == Sql);
        EXPECT_EQ(browse.FolderMode(), after.Mode == Folder);
        EXPECT_EQ(CurrentValue(Grid(*form, Artists)), after.Artist);
        EXPECT_EQ(CurrentValue(Grid(*form, Albums)), after.Album);
        // SongsInfoLabel holds the expected Info text, such as "Beta > B2" when both lists have a
        // row chosen or "unknown artist" for the nameless one.
        EXPECT_EQ(Child<QLabel>(*form, "SongsInfoLabel")->text().toStdString(), after.Info);
        EXPECT_EQ(Child<QDockWidget>(*form, "AlbumsPanel")->windowTitle().toStdString(), after.Caption);
        EXPECT_EQ(Child<QTableView>(*form, "SongsGrid")->model()->rowCount(), after.Tabs);
        // Each bar stands for its list's rows and current row.
        for (const TList list : {Artists, Albums}) {
            // The bar's maximum is the list's last row, so four artists give a maximum of 3, and
            // its value follows the current row even while the heading is chosen.
            EXPECT_EQ(Bar(*form, list)->maximum(), Grid(*form, list)->model()->rowCount() - 1);
            EXPECT_EQ(Bar(*form, list)->value(), Grid(*form, list)->currentIndex().row());
        }
        // Leaving a search must bring back all four artists, including the nameless one that the
        // search for "a" left out.
        if (c.Before.Mode == Search && after.Mode == Browsing) {
            EXPECT_EQ(Grid(*form, Artists)->model()->rowCount(), 4);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndWithWorkers, SideListNavigationTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Workers" : "InPlace";
                         });

// A double click on a found value lands on that value in the full list, though it stood on another
// row of the search results.
TEST_P(SideListNavigationTest, ADoubleClickOnAFoundValueChoosesThatValue) {
    // "lph" finds only Alpha among artists and only A1 among albums. Alpha is row 0 of the results
    // but row 2 of the full descending list, so the check proves the choice follows the value, not
    // the row.
    for (const TList list : {Artists, Albums}) {
        SCOPED_TRACE(list == Artists ? "artist" : "album");
        const auto form = Start();
        Child<QLineEdit>(*form, "SearchEditBox")->setText("lph");
        form->Action("AFind")->trigger();
        form->WaitForQueryThreads();
        QTableView* grid = Grid(*form, list);
        ASSERT_EQ(grid->model()->rowCount(), 1);
        const auto [widget, at] = Target(grid, 0);
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        form->WaitForQueryThreads();
        QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
        form->WaitForQueryThreads();
        EXPECT_FALSE(form->BrowseSession().SearchMode());
        EXPECT_EQ(CurrentValue(grid), list == Artists ? "Alpha" : "A1");
        // In both runs the albums end on A1, Alpha's only album, and the songs list shows its one
        // tablature.
        EXPECT_EQ(CurrentValue(Grid(*form, Albums)), "A1");
        EXPECT_EQ(Child<QTableView>(*form, "SongsGrid")->model()->rowCount(), 1);
    }
}

// Background and text of the list's heading, and of its current row as the delegate paints it.
struct TLook {
    QColor Heading;
    QColor Row;
};

// The option only names the grid, so Colors can read the grid's focus and state; first is the
// colour that is compared with highlight and white.
TLook Look(QTableView* grid) {
    QStyleOptionViewItem option;
    option.widget = grid;
    const auto* delegate = qobject_cast<TSideListDelegate*>(grid->itemDelegate());
    return {grid->model()->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
            delegate->Colors(option, grid->currentIndex()).first};
}

TEST_P(SideListNavigationTest, TheChosenHeadingIsHighlightedInsteadOfTheRowAndGreyWithoutFocus) {
    const auto form = Start();
    // Making the form active lets setFocus succeed and ties the checks to the Active palette
    // group.
    QApplication::setActiveWindow(form.get());
    QTableView* artists = Grid(*form, Artists);
    const QPalette& palette = artists->palette();
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    // Mid is the colour a chosen heading is expected to take once its list loses focus.
    const QColor workspace = palette.color(QPalette::Active, QPalette::Mid);
    artists->setFocus();
    ASSERT_TRUE(artists->hasFocus());
    // The opened form has the artists heading chosen, so the heading carries the highlight and the
    // current row stays white.
    EXPECT_EQ(Look(artists).Heading, highlight);
    EXPECT_EQ(Look(artists).Row, QColor(Qt::white));
    EXPECT_EQ(artists->model()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(),
              palette.color(QPalette::Active, QPalette::HighlightedText));

    // Down leaves the heading for the first artist, which moves the highlight from the heading to
    // the row.
    QTest::keyClick(artists, Qt::Key_Down);
    form->WaitForQueryThreads();
    EXPECT_EQ(Look(artists).Heading, QColor(Qt::white));
    EXPECT_EQ(Look(artists).Row, highlight);

    // Up on the first artist goes back to the heading and gives it the highlight again.
    QTest::keyClick(artists, Qt::Key_Up);
    form->WaitForQueryThreads();
    EXPECT_EQ(Look(artists).Heading, highlight);
    EXPECT_EQ(Look(artists).Row, QColor(Qt::white));

    // Once the albums grid takes focus, the artists heading turns to Mid, while the albums
    // heading, also chosen, gets the highlight.
    Grid(*form, Albums)->setFocus();
    EXPECT_EQ(Look(artists).Heading, workspace);
    EXPECT_EQ(Look(Grid(*form, Albums)).Heading, highlight);
    // The grey heading's text is readable on it.
    EXPECT_GE(
        ContrastRatio(
            workspace,
            artists->model()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color()),
        ReadableContrast);
}

} // namespace
