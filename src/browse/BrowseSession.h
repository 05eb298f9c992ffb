#pragma once

#include "browse/QueryComposer.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct AppSettings;

// What the tablature list shows. Search results may lie under a folder or SQL view: switching that
// view off returns to them.
enum class TViewMode { Browse, Search, Folder, SQL };

enum class TBrowseList { Artists, Albums, Songs };

// Which composed text a refill runs.
enum class TQueryKind { Browse, Search, Folder, SQL };

// The mode-off button shown on the list's toolbar.
enum class TModeButton { None, Search, SQL, Folder };

// Keys as the side lists tell them apart.
enum class TListKey {
    Up,      // Up or Page Up
    Down,    // Down or Page Down
    Neutral, // focus moves and modifiers on their way to a shortcut
    Other,
};

// The separate scroll bar's actions beside a side list.
enum class TBarAction { LineUp, LineDown, Move, Other };

struct TRefill {
    TBrowseList List;
    TQueryKind Kind;
    std::string Sql;
    bool InPlace; // on the main thread at once; else through the list's worker
};

// Put the list's cursor on the first row whose value equals Value exactly.
struct TLocate {
    TBrowseList List;
    std::string Value;
};

// What the window carries out after an event, in this order: the refills, the move to the first
// row, the locates, then the info line. With Sequence the whole reply runs with synchronous
// refills, so that a locate sees the refilled rows.
struct TBrowseReply {
    std::vector<TRefill> Refills;
    std::optional<TBrowseList> MoveToFirst;
    std::vector<TLocate> Locates;
    bool Sequence = false;
    bool UpdateInfo = false;
    bool SortButtons = false;     // a sort direction changed
    bool EmptySearchHint = false; // Find with nothing to find
    bool Consumed = false;        // the key or wheel turn is not the list's any more

    bool operator==(const TBrowseReply&) const = default;
};

// The info line above the tablature list, the albums panel's caption and the headings' choice.
struct TInfoLine {
    std::string AlbumsCaption;
    std::string Text;
    TModeButton Button = TModeButton::None;
};

// The browse state of the main window and its rules: which list is refilled with which text when
// the user chooses, searches, sorts or switches a view. Qt-free; the window turns its events into
// these operations and carries out the replies. Main thread only.
class TBrowseSession {
public:
    // settings: the sort directions, the search options and UseThreads, read at each use; the sort
    // direction buttons write theirs back.
    explicit TBrowseSession(AppSettings& settings);

    // State.
    bool CatalogueOpen() const { return Open; }
    TViewMode Mode() const { return View; }
    bool SearchMode() const { return Searching; }
    bool SQLMode() const { return View == TViewMode::SQL; }
    bool FolderMode() const { return View == TViewMode::Folder; }
    bool AllArtists() const { return AllArtistsChosen; }
    bool AllAlbums() const { return AllAlbumsChosen; }
    const std::string& FolderPath() const { return Folder; }
    const std::string& SearchText() const { return Input.SearchText; }
    const std::string& FirstArtist() const { return First[0]; }
    const std::string& FirstAlbum() const { return First[1]; }
    bool Synchronous() const { return SyncDepth > 0; }

    // Refills in place from PauseThreads until the matching ResumeThreads; pairs nest.
    void PauseThreads() { ++SyncDepth; }
    void ResumeThreads();

    // The inputs of the composed texts.
    void SetSearchText(std::string text) { Input.SearchText = std::move(text); }
    void SetSortColumns(std::vector<SortColumn> columns) { Input.SortColumns = std::move(columns); }
    // The SQL window's text as it stands, read at each refill in SQL mode.
    void SetSQLSource(std::function<std::string()> source) { SQLSource = std::move(source); }
    BrowseInput ComposerInput() const;

    // Catalogue opened, created or updated: both headings chosen; the modes stay and are applied
    // to the new catalogue.
    TBrowseReply CatalogueOpened();
    void CatalogueClosed() { Open = false; }

    // A side list got new rows (first: its first row's value), or its cursor moved (current: the
    // current row's value, empty for NULL or no row).
    void ListFilled(TBrowseList list, std::string first);
    TBrowseReply ListChanged(TBrowseList list, std::string current);

    // Search.
    TBrowseReply Find();
    TBrowseReply SearchTextChanged(std::string text);
    // The field is the setting SearchComboBox, written here.
    TBrowseReply SearchFieldChanged(TSearchField field);
    TBrowseReply SearchModeOff();
    TBrowseReply SQLModeOff();
    TBrowseReply FolderModeOff();
    TBrowseReply FlipSortDirection(TBrowseList list);
    TBrowseReply SortMarkersChanged(std::vector<SortColumn> columns);

    // The side lists: presses, clicks, double clicks, keys, wheel turns and scroll bars.
    TBrowseReply HeadingPressed(TBrowseList list);
    TBrowseReply RowPressed(TBrowseList list);
    TBrowseReply Clicked();
    TBrowseReply HeadingDoubleClicked(TBrowseList list);
    TBrowseReply RowDoubleClicked(TBrowseList list, std::string value);
    TBrowseReply KeyPressed(TBrowseList list, TListKey key);
    TBrowseReply WheelTurned(TBrowseList list, bool up);
    // position: the bar's new position; cursorMoves: it differs from the current row, whose move
    // then raises the list's data change.
    TBrowseReply BarAction(TBrowseList list, TBarAction action, int position, bool cursorMoves);

    // The commands on the tablature list's current row.
    TBrowseReply SelectArtist(std::string artist);
    TBrowseReply SelectAlbum(std::string artist, std::string album);
    TBrowseReply SelectDir(const std::string& fileName);

    // The SQL window's query confirmed, and its failure.
    TBrowseReply SQLConfirmed();
    TBrowseReply SQLFailed();

    // The tablature list's refill as the modes choose it.
    TBrowseReply RequerySongs() const;
    // The tablature list's query as RequerySongs runs it (empty while no catalogue is open); the
    // folder and SQL views give no unsorted text.
    TListQuery DisplayedSongs() const;
    // Every tablature of the catalogue, in the order in which the tablature list is sorted.
    TListQuery AllSongsInListOrder() const;
    TBrowseReply RequeryArtists() const;
    TBrowseReply RequeryAlbums() const;

    TInfoLine InfoLine() const;

private:
    bool& All(TBrowseList list) { return list == TBrowseList::Artists ? AllArtistsChosen : AllAlbumsChosen; }
    bool AtFirstRow(TBrowseList list) const;
    // The tablature view falls back to the search results, or to browsing.
    void LeaveView();
    // The folder or SQL view off: back to the search results, or to browsing.
    TBrowseReply ViewOff(TViewMode view);
    TBrowseReply RequeryFollowing(TBrowseList list) const;
    TBrowseReply ChooseHeading(TBrowseList list);
    TBrowseReply LeaveHeading(TBrowseList list);
    TBrowseReply LeaveHeadingToFirstRow(TBrowseList list);
    void Refill(TBrowseReply& reply, TBrowseList list) const;
    bool InPlace(TQueryKind kind) const;

    AppSettings& Settings;
    BrowseInput Input;
    std::function<std::string()> SQLSource;
    std::string Folder;
    // Side lists' current and first values: artists, albums.
    std::string Current[2];
    std::string First[2];
    // An album to be located once the artist's albums are in: its artist's data change keeps
    // the albums heading unchosen.
    std::optional<std::string> PendingAlbum;
    TViewMode View = TViewMode::Browse;
    bool Searching = false;
    bool Open = false;
    bool AllArtistsChosen = false;
    bool AllAlbumsChosen = false;
    int SyncDepth = 0;
};

// The folder of a stored file name: "/" for a file in the root folder, empty without a folder.
std::string DirectoryPart(const std::string& fileName);

// Refills in place while it lives.
class TPausedThreads {
public:
    explicit TPausedThreads(TBrowseSession& session) : Session(session) { Session.PauseThreads(); }
    ~TPausedThreads() { Session.ResumeThreads(); }
    TPausedThreads(const TPausedThreads&) = delete;
    TPausedThreads& operator=(const TPausedThreads&) = delete;

private:
    TBrowseSession& Session;
};
