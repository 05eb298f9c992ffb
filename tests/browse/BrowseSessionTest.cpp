/*
 * Drives TBrowseSession with no window: each event returns a TBrowseReply whose refills, locates
 * and flags the tests compare, and the session's mode and heading choices are read afterwards.
 * TFixture plays the window's part by sending the fill and change notices a refill would raise,
 * and it starts every case on an open catalogue. The table test runs each event on a fresh
 * fixture. The later tests cover a closed catalogue, paused threads, an album kept across a
 * refill, the info line, typing, and the SQL handed to the archive and the export.
 */
#include "browse/BrowseSession.h"

#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The browse session alone: state before, event, state after, and the refills it asks for.

namespace {

using enum TBrowseList;
using enum TViewMode;

// One refill as the tests name it: the list, the kind of its text, in place or by the worker.
struct TAsked {
    TBrowseList List;
    TQueryKind Kind;
    bool InPlace;
    bool operator==(const TAsked&) const = default;
};

// Keeps only the list, kind and placement of each refill, so cases compare without the query text.
std::vector<TAsked> Asked(const TBrowseReply& reply) {
    std::vector<TAsked> asked;
    for (const TRefill& r : reply.Refills)
        asked.push_back({r.List, r.Kind, r.InPlace});
    return asked;
}

// The four states the cases check: whether each side list stands on its heading, the view mode,
// and whether a search is active.
struct TState {
    bool AllArtists;
    bool AllAlbums;
    TViewMode Mode;
    bool Searching;
    bool operator==(const TState&) const = default;
};

TState StateOf(const TBrowseSession& s) {
    return {s.AllArtists(), s.AllAlbums(), s.Mode(), s.SearchMode()};
}

struct TFixture {
    TFixture() {
        // A fixed query text, so SQLConfirmed has something to run.
        Session.SetSQLSource([] { return std::string("SELECT 1"); });
        Open();
    }
    // An open catalogue on its first artist (Ann, then Bob) and first album (A1, then A2).
    void Open() {
        // The notices come in the order the window raises them: the artists filled and moved onto,
        // then the albums.
        Session.CatalogueOpened();
        Session.ListFilled(Artists, "Ann");
        Session.ListChanged(Artists, "Ann");
        Session.ListFilled(Albums, "A1");
        Session.ListChanged(Albums, "A1");
    }
    // The user on an artist row, then on an album row.
    void OnArtist(const std::string& artist) {
        // The press comes before the change so the session knows the user left the heading; the
        // albums then return to A1 as their refill would.
        Session.RowPressed(Artists);
        Session.ListChanged(Artists, artist);
        Session.ListChanged(Albums, "A1");
    }
    void OnAlbum(const std::string& album) {
        Session.RowPressed(Albums);
        Session.ListChanged(Albums, album);
    }
    void Searched() {
        // Find needs search text; without it, as in the Find with nothing to find case, it asks
        // for no refill.
        Session.SetSearchText("a");
        Session.Find();
        Session.ListChanged(Artists, "Ann");
        Session.ListChanged(Albums, "A1");
    }

    AppSettings Settings;
    // The session keeps reading Settings after construction, as the UseThreads and RealTimeSearch
    // tests show, so Settings is declared, and therefore built, first.
    TBrowseSession Session{Settings};
};

// The test class is itself a fixture for tests that need a single session; the table cases each
// build their own TFixture.
class BrowseSessionTest : public testing::Test, public TFixture {};

// Names for a refill's InPlace flag: false sends it to a worker, true runs it in place.
constexpr auto Worker = false;
constexpr auto InPlace = true;

struct TCase {
    const char* Name;
    std::function<void(TFixture&)> Before;
    std::function<TBrowseReply(TBrowseSession&)> Event;
    TState After;
    std::vector<TAsked> Refills;
    // Consumed is expected true only for Down and wheel down on the heading and for a double click
    // on a found artist.
    bool Consumed = false;
};

// Each row gives a name, the steps before, the event, the state after, the refills asked for and,
// where set, Consumed. For example, a press on a row in SQL mode refills the songs in Browse kind
// and leaves SQL mode, while the same press during a search keeps Search mode and refills the
// songs by search.
TEST_F(BrowseSessionTest, SideListEventsFollowTheNavigationTables) {
    using K = TQueryKind;
    const auto none = [](TFixture&) {};
    const auto onBob = [](TFixture& t) { t.OnArtist("Bob"); };
    const auto onAnn = [](TFixture& t) { t.OnArtist("Ann"); };
    const auto onAnnA1 = [](TFixture& t) {
        t.OnArtist("Ann");
        t.OnAlbum("A1");
    };
    const auto search = [](TFixture& t) { t.Searched(); };
    const auto sql = [](TFixture& t) { t.Session.SQLConfirmed(); };
    // SelectDir with a file path puts the session in folder mode on that file's folder.
    const auto folderOnAnn = [](TFixture& t) {
        t.OnArtist("Ann");
        t.Session.SelectDir("/m/a/1.gp5");
    };
    // clang-format off
    const TCase cases[] = {
        {"press on the artists heading", onBob, [](TBrowseSession& s) { return s.HeadingPressed(Artists); },
         {true, true, Browse, false}, {{Albums, K::Browse, Worker}}},
        {"press on the chosen heading", none, [](TBrowseSession& s) { return s.HeadingPressed(Artists); },
         {true, true, Browse, false}, {}},
        {"press on a row leaves the heading", none, [](TBrowseSession& s) { return s.RowPressed(Artists); },
         {false, true, Browse, false}, {{Albums, K::Browse, Worker}}},
        {"press on a row in search results", [](TFixture& t) { t.Searched(); t.OnArtist("Ann"); },
         [](TBrowseSession& s) { return s.RowPressed(Artists); },
         {false, true, Search, true}, {{Songs, K::Search, Worker}}},
        {"press on a row in SQL mode", [](TFixture& t) { t.OnArtist("Bob"); t.Session.SQLConfirmed(); },
         [](TBrowseSession& s) { return s.RowPressed(Artists); },
         {false, true, Browse, false}, {{Songs, K::Browse, Worker}}},
        {"click in folder mode", folderOnAnn, [](TBrowseSession& s) { return s.Clicked(); },
         {false, true, Browse, false}, {{Songs, K::Browse, Worker}}},
        {"click in browse mode", none, [](TBrowseSession& s) { return s.Clicked(); },
         {true, true, Browse, false}, {}},
        {"Up on the first artist", onAnn, [](TBrowseSession& s) { return s.KeyPressed(Artists, TListKey::Up); },
         {true, true, Browse, false}, {{Albums, K::Browse, Worker}}},
        {"Up elsewhere", onBob, [](TBrowseSession& s) { return s.KeyPressed(Artists, TListKey::Up); },
         {false, true, Browse, false}, {}},
        {"Down on the heading", none, [](TBrowseSession& s) { return s.KeyPressed(Artists, TListKey::Down); },
         {false, true, Browse, false}, {}, true},
        {"Shift on the heading", none, [](TBrowseSession& s) { return s.KeyPressed(Artists, TListKey::Neutral); },
         {true, true, Browse, false}, {}},
        {"a letter on the heading", none, [](TBrowseSession& s) { return s.KeyPressed(Artists, TListKey::Other); },
         {false, true, Browse, false}, {{Albums, K::Browse, Worker}}},
        {"Up on the first album", onAnnA1, [](TBrowseSession& s) { return s.KeyPressed(Albums, TListKey::Up); },
         {false, true, Browse, false}, {{Songs, K::Browse, Worker}}},
        {"wheel up to the artists heading ends folder mode", folderOnAnn,
         [](TBrowseSession& s) { return s.WheelTurned(Artists, true); },
         {true, true, Browse, false}, {{Albums, K::Browse, Worker}}},
        {"wheel up to the albums heading keeps folder mode",
         [](TFixture& t) { t.OnArtist("Ann"); t.OnAlbum("A1"); t.Session.SelectDir("/m/a/1.gp5"); },
         [](TBrowseSession& s) { return s.WheelTurned(Albums, true); },
         {false, true, Folder, false}, {{Songs, K::Folder, InPlace}}},
        {"wheel down on the heading", none, [](TBrowseSession& s) { return s.WheelTurned(Artists, false); },
         {false, true, Browse, false}, {}, true},
        {"bar line up at the first artist keeps the album choice", onAnnA1,
         [](TBrowseSession& s) { return s.BarAction(Artists, TBarAction::LineUp, 0, false); },
         {true, false, Browse, false}, {{Albums, K::Browse, Worker}}},
        {"bar thumb to the top on the heading", none,
         [](TBrowseSession& s) { return s.BarAction(Artists, TBarAction::Move, 0, true); },
         {true, true, Browse, false}, {}},
        {"bar line down from the heading, the cursor cannot move", none,
         [](TBrowseSession& s) { return s.BarAction(Artists, TBarAction::LineDown, 0, false); },
         {false, true, Browse, false}, {{Albums, K::Browse, Worker}}},
        {"double click on the heading of found artists", search,
         [](TBrowseSession& s) { return s.HeadingDoubleClicked(Artists); },
         {true, true, Browse, false}, {{Artists, K::Browse, Worker}}},
        {"double click on a found artist", search,
         [](TBrowseSession& s) { return s.RowDoubleClicked(Artists, "Bob"); },
         {true, true, Browse, false}, {{Artists, K::Browse, InPlace}}, true},
        {"double click outside search results", none,
         [](TBrowseSession& s) { return s.RowDoubleClicked(Artists, "Bob"); },
         {true, true, Browse, false}, {}},
        {"Find", sql, [](TBrowseSession& s) { s.SetSearchText("x"); return s.Find(); },
         {true, true, Search, true}, {{Artists, K::Search, Worker}}},
        {"Find with nothing to find", onBob, [](TBrowseSession& s) { return s.Find(); },
         {false, true, Browse, false}, {}},
        {"emptying the search box", search, [](TBrowseSession& s) { return s.SearchTextChanged(""); },
         {true, true, Browse, false}, {{Artists, K::Browse, Worker}}},
        {"folder mode off during a search", [](TFixture& t) { t.Searched(); t.Session.SelectDir("/m/a/1.gp5"); },
         [](TBrowseSession& s) { return s.FolderModeOff(); },
         {true, true, Search, true}, {{Songs, K::Search, Worker}}},
        {"SQL query confirmed in folder mode", folderOnAnn, [](TBrowseSession& s) { return s.SQLConfirmed(); },
         {false, true, SQL, false}, {{Songs, K::SQL, InPlace}}},
        {"a failed SQL query falls back to the search", [](TFixture& t) { t.Searched(); t.Session.SQLConfirmed(); },
         [](TBrowseSession& s) { return s.SQLFailed(); },
         {true, true, Search, true}, {{Songs, K::Search, Worker}}},
        {"sort markers in SQL mode keep the query's order", sql,
         [](TBrowseSession& s) { return s.SortMarkersChanged({{"title", true}}); },
         {true, true, SQL, false}, {}},
        {"an artist's data change ends SQL mode", sql, [](TBrowseSession& s) { return s.ListChanged(Artists, "Bob"); },
         {true, true, Browse, false}, {{Albums, K::Browse, Worker}}},
        {"Select Artist on a search result", search, [](TBrowseSession& s) { return s.SelectArtist("Bob"); },
         {false, true, Browse, false}, {{Artists, K::Browse, InPlace}}},
        {"Select Artist while browsing only locates", none, [](TBrowseSession& s) { return s.SelectArtist("Bob"); },
         {false, true, Browse, false}, {}},
        {"All tabs from this folder keeps the search", search, [](TBrowseSession& s) { return s.SelectDir("/m/a/1.gp5"); },
         {true, true, Folder, true}, {{Songs, K::Folder, InPlace}}},
    };
    // clang-format on
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh fixture per case, so no case sees another's state.
        TFixture t;
        c.Before(t);
        const TBrowseReply reply = c.Event(t.Session);
        EXPECT_EQ(StateOf(t.Session), c.After);
        EXPECT_EQ(Asked(reply), c.Refills);
        EXPECT_EQ(reply.Consumed, c.Consumed);
    }
}

// Nothing is refilled without a catalogue, yet the choices are kept for the next one.
TEST_F(BrowseSessionTest, ACatalogueThatIsNotOpenIsNeverRefilled) {
    // With the catalogue closed, the search text and every request below still pass through the
    // session, but none yields a refill.
    Session.CatalogueClosed();
    Session.SetSearchText("a");
    for (const TBrowseReply& reply : {Session.Find(), Session.RequeryArtists(),
                                      Session.ListChanged(Artists, "Bob"), Session.SQLConfirmed()})
        EXPECT_TRUE(reply.Refills.empty());
    // Reopening asks for the artists to be refilled in place and flags the reply as a sequence.
    const TBrowseReply opened = Session.CatalogueOpened();
    EXPECT_EQ(Asked(opened), (std::vector<TAsked>{{Artists, TQueryKind::Browse, InPlace}}));
    EXPECT_TRUE(opened.Sequence);
}

// Refills go to the workers only with UseThreads and outside a paused stretch; pauses nest, and
// the setting itself is never touched.
TEST_F(BrowseSessionTest, PausedStretchesAndTheSettingMakeRefillsSynchronous) {
    // UseThreads starts on, so a refill outside any pause goes to a worker.
    EXPECT_FALSE(Session.RequeryArtists().Refills[0].InPlace);
    {
        TPausedThreads outer(Session);
        { TPausedThreads inner(Session); }
        // Pauses nest: after the inner one ends, the outer one still keeps refills in place.
        EXPECT_TRUE(Session.RequeryArtists().Refills[0].InPlace)
            << "an inner resume must not end the outer pause";
        EXPECT_TRUE(Settings.Search.UseThreads);
    }
    EXPECT_FALSE(Session.RequeryArtists().Refills[0].InPlace);
    Settings.Search.UseThreads = false;
    // Turning the setting off has the same effect without a pause.
    EXPECT_TRUE(Session.RequeryArtists().Refills[0].InPlace);
}

// A double-clicked album, and Select Album, stay chosen through the artists' refill and locate.
TEST_F(BrowseSessionTest, AChosenAlbumStaysChosenThroughTheArtistsRefill) {
    // Runs once for a double click on a found album and once for Select Album.
    for (const bool command : {false, true}) {
        SCOPED_TRACE(command ? "Select Album" : "double click");
        TFixture t;
        t.Searched();
        TBrowseSession& s = t.Session;
        const TBrowseReply reply = command ? s.SelectAlbum("Bob", "B2") : s.RowDoubleClicked(Albums, "B2");
        EXPECT_TRUE(reply.Sequence);
        // Paused, so the refill that the album change asks for below comes back in place.
        TPausedThreads paused(s);
        // The window carries out the refill and the locates; each raises the data changes.
        s.ListChanged(Artists, command ? "Bob" : "Ann");
        EXPECT_FALSE(s.AllAlbums());
        // The albums list first arrives on its first row, B1, before the locate moves it to B2;
        // the album choice must survive that step.
        const TBrowseReply first = s.ListChanged(Albums, "B1");
        EXPECT_TRUE(first.Refills[0].InPlace);
        s.ListChanged(Albums, "B2");
        EXPECT_FALSE(s.AllAlbums());
        // The command shows artist and album; the double click shows the album alone.
        EXPECT_EQ(s.InfoLine().Text, command ? "Bob > B2" : "B2");
        ASSERT_FALSE(reply.Locates.empty());
        EXPECT_EQ(reply.Locates.back().Value, "B2");
    }
}

// The info line ranks the modes: folder over SQL over search over the artist and album choice. The
// folder is shown as the file's folder with its quote as typed, and an empty artist or album name
// is shown as unknown.
TEST_F(BrowseSessionTest, TheInfoLineFollowsTheModesByPrecedence) {
    struct {
        const char* Name;
        std::function<void(TFixture&)> Before;
        std::string Caption;
        std::string Text;
        TModeButton Button;
    } const cases[] = {
        {"everything", [](TFixture&) {}, "Albums", "", TModeButton::None},
        {"an artist", [](TFixture& t) { t.OnArtist("Bob"); }, "Albums (Bob)", "Bob", TModeButton::None},
        {"artist and album",
         [](TFixture& t) {
             t.OnArtist("Bob");
             t.OnAlbum("B1");
         },
         "Albums (Bob)", "Bob > B1", TModeButton::None},
        {"nameless artist", [](TFixture& t) { t.OnArtist(""); }, "Albums (unknown artist)", "unknown artist",
         TModeButton::None},
        {"album of all artists", [](TFixture& t) { t.OnAlbum(""); }, "Albums", "unknown album",
         TModeButton::None},
        {"search", [](TFixture& t) { t.Searched(); }, "Albums", "Search Results (a)", TModeButton::Search},
        {"SQL over a search",
         [](TFixture& t) {
             t.Searched();
             t.Session.SQLConfirmed();
         },
         "Albums", "SQL Query Results", TModeButton::SQL},
        {"folder with a quote",
         [](TFixture& t) {
             t.Searched();
             t.Session.SelectDir("/m/bob's/1.gp5");
         },
         "Albums", "/m/bob's", TModeButton::Folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFixture t;
        c.Before(t);
        const TInfoLine line = t.Session.InfoLine();
        EXPECT_EQ(line.AlbumsCaption, c.Caption);
        EXPECT_EQ(line.Text, c.Text);
        EXPECT_EQ(line.Button, c.Button);
    }
}

// Typing searches only with Search while typing; the field searches again only during a search.
TEST_F(BrowseSessionTest, TypingAndTheFieldSearchAsTheSettingSays) {
    // Runs with Search while typing off, then on.
    for (const bool realTime : {false, true}) {
        SCOPED_TRACE(realTime);
        TFixture t;
        t.Settings.Search.RealTimeSearch = realTime;
        // Typing refills and enters search mode only in real time, and the field change then
        // refills under the same rule; either way the text is kept for the composer input.
        EXPECT_EQ(t.Session.SearchTextChanged("Mo").Refills.empty(), !realTime);
        EXPECT_EQ(t.Session.SearchMode(), realTime);
        EXPECT_EQ(t.Session.SearchFieldChanged(TSearchField::Artist).Refills.empty(), !realTime);
        EXPECT_EQ(t.Session.ComposerInput().SearchText, "Mo");
    }
    // Find on the fixture's session with no text typed returns the empty-search hint.
    EXPECT_TRUE(Session.Find().EmptySearchHint);
}

} // namespace

// The archive runs the tablature list's own query; the browse and search lists come with the same
// rows unsorted, to be counted. The export takes every tablature, in the list's order.
TEST_F(BrowseSessionTest, TheListQueriesForArchiveAndExport) {
    const struct {
        const char* Name;
        std::function<void(TFixture&)> Before;
        bool Unsorted;
    } cases[] = {
        {"an artist", [](TFixture& t) { t.OnArtist("Bob"); }, true},
        {"search", [](TFixture& t) { t.Searched(); }, true},
        {"SQL", [](TFixture& t) { t.Session.SQLConfirmed(); }, false},
        {"folder", [](TFixture& t) { t.Session.SelectDir("/m/bob/1.gp5"); }, false},
    };
    std::string all;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFixture t;
        // Sort by year descending; every list query must end in the matching ORDER BY.
        t.Session.SetSortColumns({{"year", true}});
        c.Before(t);
        const TListQuery shown = t.Session.DisplayedSongs();
        // The displayed query is exactly the one the songs refill runs.
        EXPECT_EQ(shown.Sql, t.Session.RequerySongs().Refills.at(0).Sql);
        // Trailing spaces and semicolons are cut from the unsorted text so that it can be a prefix
        // of the sorted one, which only adds the ORDER BY; only the search case's name starts with
        // a lowercase s, so that case looks for LIKE and the artist case for Bob.
        if (c.Unsorted) {
            // The same text up to its order.
            const std::string rows =
                shown.UnsortedSql.substr(0, shown.UnsortedSql.find_last_not_of(" ;") + 1);
            EXPECT_TRUE(shown.Sql.starts_with(rows)) << shown.Sql << "\n" << shown.UnsortedSql;
            EXPECT_TRUE(shown.Sql.ends_with("ORDER BY year COLLATE NOCASE DESC;")) << shown.Sql;
            EXPECT_EQ(rows.find("ORDER BY"), std::string::npos) << rows;
            EXPECT_NE(rows.find(c.Name[0] == 's' ? "LIKE" : "Bob"), std::string::npos) << rows;
        } else {
            // SQL and folder lists have no unsorted form; their text is empty.
            EXPECT_EQ(shown.UnsortedSql, "");
        }
        const TListQuery every = t.Session.AllSongsInListOrder();
        // The export takes every tablature, so the artist filter is gone but the sort stays.
        EXPECT_EQ(every.Sql.find("Bob"), std::string::npos) << every.Sql;
        EXPECT_TRUE(every.Sql.ends_with("ORDER BY year COLLATE NOCASE DESC;")) << every.Sql;
        EXPECT_EQ(every.UnsortedSql.find("ORDER BY"), std::string::npos) << every.UnsortedSql;
        // Each case must give the same export query as the one before it, so all four match.
        EXPECT_TRUE(all.empty() || every.Sql == all);
        all = every.Sql;
    }
    Session.CatalogueClosed();
    // With no catalogue open there is no query to show.
    EXPECT_EQ(Session.DisplayedSongs().Sql, "");
}
