/*
 * Holds the main window's browse state and answers each event with a TBrowseReply listing refills,
 * cursor moves and flags for the window to carry out. Refill composes one list's SQL from
 * ComposerInput, choosing the text by Searching and View. Many handlers refill only the artists
 * and rely on the window reporting each cursor change through ListChanged. That refills the albums
 * and, on their change, the tablatures. ListFilled and ListChanged keep First and Current in step
 * with the side lists.
 */
#include "browse/BrowseSession.h"

#include "base/Translate.h"
#include "settings/Settings.h"

namespace {

// Index 0 is for artists and 1 for any other list, tablatures included, so ListFilled leaves them
// out.
size_t Side(TBrowseList list) {
    return list == TBrowseList::Artists ? 0 : 1;
}

// The reply with the info line updated after it.
TBrowseReply WithInfo(TBrowseReply reply) {
    reply.UpdateInfo = true;
    return reply;
}

// The reply, taking the key or wheel turn from the list.
TBrowseReply Consuming(TBrowseReply reply) {
    reply.Consumed = true;
    return reply;
}

} // namespace

std::string DirectoryPart(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    if (slash == std::string::npos)
        return {};
    // A slash at 0 keeps the root: "/a.gp" gives "/", "/m/a.gp" gives "/m", and "a.gp" gives an
    // empty string.
    return fileName.substr(0, slash == 0 ? 1 : slash);
}

TBrowseSession::TBrowseSession(AppSettings& settings) : Settings(settings) {}

void TBrowseSession::ResumeThreads() {
    // An unmatched resume leaves the depth at 0. At the outermost resume a pending album is
    // dropped, so later artist changes choose all albums again.
    if (SyncDepth > 0 && --SyncDepth == 0)
        PendingAlbum.reset();
}

BrowseInput TBrowseSession::ComposerInput() const {
    // Sort directions and search options come from settings as they are now; the choices come from
    // the session.
    BrowseInput in = Input;
    in.ArtistsSortDirection = Settings.Main.ArtistsSortDirection;
    in.AlbumsSortDirection = Settings.Main.AlbumsSortDirection;
    in.AllArtists = AllArtistsChosen;
    in.AllAlbums = AllAlbumsChosen;
    in.Artist = Current[0];
    in.Album = Current[1];
    in.SearchField = Settings.Search.SearchComboBox;
    in.SearchCompareMode = Settings.Search.SearchCompareMode;
    in.FileNameSearch = Settings.Search.FileNameSearch;
    in.FolderPath = Folder;
    return in;
}

bool TBrowseSession::InPlace(TQueryKind kind) const {
    // Folder and SQL queries always run in place, as does everything while threads are off or
    // paused.
    return !Settings.Search.UseThreads || SyncDepth > 0 || kind == TQueryKind::Folder ||
           kind == TQueryKind::SQL;
}

// Nothing is refilled while no catalogue is open.
void TBrowseSession::Refill(TBrowseReply& reply, TBrowseList list) const {
    if (!Open)
        return;
    const BrowseInput in = ComposerInput();
    // Search or browse text by Searching; only the tablature list can switch to the folder or SQL
    // text.
    TQueryKind kind = Searching ? TQueryKind::Search : TQueryKind::Browse;
    std::string sql;
    switch (list) {
    case TBrowseList::Artists:
        sql = Searching ? ArtistsSearchSQL(in) : ArtistsBrowseSQL(in);
        break;
    case TBrowseList::Albums:
        sql = Searching ? AlbumsSearchSQL(in) : AlbumsBrowseSQL(in);
        break;
    case TBrowseList::Songs:
        if (View == TViewMode::Folder) {
            kind = TQueryKind::Folder;
            sql = FolderSQL(in);
        } else if (View == TViewMode::SQL) {
            kind = TQueryKind::SQL;
            sql = SQLSource ? SQLSource() : std::string();
        } else {
            sql = Searching ? SongsSearchSQL(in) : SongsBrowseSQL(in);
        }
        break;
    }
    // A Sequence reply refills in place, so Sequence must be set before Refill runs, as
    // CatalogueOpened and RowDoubleClicked do.
    const bool inPlace = reply.Sequence || InPlace(kind);
    reply.Refills.push_back({list, kind, std::move(sql), inPlace});
}

TBrowseReply TBrowseSession::RequeryArtists() const {
    TBrowseReply reply;
    Refill(reply, TBrowseList::Artists);
    return reply;
}

TBrowseReply TBrowseSession::RequeryAlbums() const {
    TBrowseReply reply;
    Refill(reply, TBrowseList::Albums);
    return reply;
}

TBrowseReply TBrowseSession::RequerySongs() const {
    TBrowseReply reply;
    Refill(reply, TBrowseList::Songs);
    return reply;
}

TListQuery TBrowseSession::DisplayedSongs() const {
    TListQuery query;
    // RequerySongs yields one refill, or none while no catalogue is open, which leaves Sql empty.
    for (TRefill& refill : RequerySongs().Refills)
        query.Sql = std::move(refill.Sql);
    if (query.Sql.empty() || View == TViewMode::Folder || View == TViewMode::SQL)
        return query;
    BrowseInput in = ComposerInput();
    in.SortColumns.clear();
    query.UnsortedSql = Searching ? SongsSearchSQL(in) : SongsBrowseSQL(in);
    return query;
}

TListQuery TBrowseSession::AllSongsInListOrder() const {
    // A fresh input carries only the sort columns, so the current choices, search and view do not
    // narrow it.
    BrowseInput all;
    all.SortColumns = Input.SortColumns;
    return SongsBrowseQuery(all);
}

void TBrowseSession::LeaveView() {
    // Only the folder and SQL views fall back; a search or browse view stays as it is.
    if (View == TViewMode::Folder || View == TViewMode::SQL)
        View = Searching ? TViewMode::Search : TViewMode::Browse;
}

bool TBrowseSession::AtFirstRow(TBrowseList list) const {
    // Compares values, not positions: with an empty list both are empty, and this counts as the
    // first row.
    return Current[Side(list)] == First[Side(list)];
}

TBrowseReply TBrowseSession::CatalogueOpened() {
    Open = true;
    AllArtistsChosen = true;
    AllAlbumsChosen = true;
    TBrowseReply reply;
    reply.Sequence = true;
    // The artists' data change refills the albums, and theirs the tablatures.
    Refill(reply, TBrowseList::Artists);
    return reply;
}

void TBrowseSession::ListFilled(TBrowseList list, std::string first) {
    if (list != TBrowseList::Songs)
        First[Side(list)] = std::move(first);
}

TBrowseReply TBrowseSession::ListChanged(TBrowseList list, std::string current) {
    TBrowseReply reply;
    if (list == TBrowseList::Songs)
        return reply;
    // A cursor move on a side list ends a folder or SQL view.
    LeaveView();
    if (list == TBrowseList::Artists) {
        Current[0] = std::move(current);
        // SelectAlbum sets PendingAlbum before locating the artist, so that locate's change
        // arrives here with AllAlbumsChosen staying false.
        AllAlbumsChosen = !PendingAlbum;
        Refill(reply, TBrowseList::Albums);
    } else {
        // The pending album is dropped only once its own row becomes current.
        if (PendingAlbum == current)
            PendingAlbum.reset();
        Current[1] = std::move(current);
        Refill(reply, TBrowseList::Songs);
    }
    reply.UpdateInfo = true;
    return reply;
}

TBrowseReply TBrowseSession::Find() {
    TBrowseReply reply;
    if (!Open)
        return reply;
    // Empty search text only asks for the hint; the mode and view stay.
    if (Input.SearchText.empty()) {
        reply.EmptySearchHint = true;
        return reply;
    }
    Searching = true;
    View = TViewMode::Search;
    AllArtistsChosen = true;
    AllAlbumsChosen = true;
    // The info line follows as the refills reach the other lists.
    Refill(reply, TBrowseList::Artists);
    return reply;
}

TBrowseReply TBrowseSession::SearchTextChanged(std::string text) {
    Input.SearchText = std::move(text);
    // Typing searches at once only with real-time search; emptying the text ends a running search,
    // and otherwise nothing happens.
    if (!Input.SearchText.empty())
        return Settings.Search.RealTimeSearch ? Find() : TBrowseReply{};
    return Searching ? SearchModeOff() : TBrowseReply{};
}

TBrowseReply TBrowseSession::SearchFieldChanged(TSearchField field) {
    Settings.Search.SearchComboBox = field;
    return Searching && Settings.Search.RealTimeSearch ? Find() : TBrowseReply{};
}

TBrowseReply TBrowseSession::SearchModeOff() {
    // A folder or SQL view lying over the results stays; only the search view falls back to
    // browsing.
    Searching = false;
    if (View == TViewMode::Search)
        View = TViewMode::Browse;
    return WithInfo(RequeryArtists());
}

TBrowseReply TBrowseSession::SQLModeOff() {
    return ViewOff(TViewMode::SQL);
}

TBrowseReply TBrowseSession::FolderModeOff() {
    return ViewOff(TViewMode::Folder);
}

TBrowseReply TBrowseSession::ViewOff(TViewMode view) {
    if (View == view)
        LeaveView();
    return WithInfo(RequerySongs());
}

TBrowseReply TBrowseSession::FlipSortDirection(TBrowseList list) {
    // A reference into settings, so the flip is stored; any list but Artists flips the albums
    // direction.
    bool& ascending =
        list == TBrowseList::Artists ? Settings.Main.ArtistsSortDirection : Settings.Main.AlbumsSortDirection;
    ascending = !ascending;
    TBrowseReply reply;
    reply.SortButtons = true;
    Refill(reply, list);
    return reply;
}

// An SQL result keeps the order its query gave it.
TBrowseReply TBrowseSession::SortMarkersChanged(std::vector<SortColumn> columns) {
    Input.SortColumns = std::move(columns);
    // The markers are stored even in SQL mode and apply once the view is left.
    return SQLMode() ? TBrowseReply{} : RequerySongs();
}

TBrowseReply TBrowseSession::RequeryFollowing(TBrowseList list) const {
    return list == TBrowseList::Artists ? RequeryAlbums() : RequerySongs();
}

// Artists: every artist and every album; albums: every album of the artist.
TBrowseReply TBrowseSession::ChooseHeading(TBrowseList list) {
    All(list) = true;
    if (list == TBrowseList::Artists)
        AllAlbumsChosen = true;
    return WithInfo(RequeryFollowing(list));
}

TBrowseReply TBrowseSession::LeaveHeading(TBrowseList list) {
    All(list) = false;
    return WithInfo(RequeryFollowing(list));
}

// The first row's data change refills the lists that follow.
TBrowseReply TBrowseSession::LeaveHeadingToFirstRow(TBrowseList list) {
    All(list) = false;
    TBrowseReply reply;
    reply.MoveToFirst = list;
    return WithInfo(reply);
}

TBrowseReply TBrowseSession::HeadingPressed(TBrowseList list) {
    if (!Open || All(list))
        return {};
    return ChooseHeading(list);
}

TBrowseReply TBrowseSession::RowPressed(TBrowseList list) {
    if (!Open)
        return {};
    // Pressing a row under a chosen heading leaves the heading.
    if (All(list))
        return LeaveHeading(list);
    // Outside a search or SQL view a press changes nothing; an SQL view without a search is left
    // before the refill.
    if (!Searching && View != TViewMode::SQL)
        return {};
    if (!Searching)
        LeaveView();
    return WithInfo(RequerySongs());
}

TBrowseReply TBrowseSession::Clicked() {
    // Only a folder or SQL view reacts: it is left and the tablatures are refilled.
    if (!Open || (View != TViewMode::Folder && View != TViewMode::SQL))
        return {};
    LeaveView();
    return WithInfo(RequerySongs());
}

// From search results back to browsing, on the heading or on the double-clicked value.
TBrowseReply TBrowseSession::HeadingDoubleClicked(TBrowseList list) {
    if (!Open || !Searching)
        return {};
    // The double-clicked list's heading is chosen and search mode ends; the artists refill
    // cascades to the rest.
    All(list) = true;
    Searching = false;
    if (View == TViewMode::Search)
        View = TViewMode::Browse;
    return RequeryArtists();
}

// The list's own handling of the double click is skipped: it would put the cursor back on the
// clicked position of the refilled list.
TBrowseReply TBrowseSession::RowDoubleClicked(TBrowseList list, std::string value) {
    if (!Open || !Searching)
        return {};
    Searching = false;
    if (View == TViewMode::Search)
        View = TViewMode::Browse;
    // An artist chooses all its albums; an album chooses all artists and is kept pending until it
    // is located.
    if (list == TBrowseList::Artists) {
        AllAlbumsChosen = true;
    } else {
        AllArtistsChosen = true;
        // The double-clicked album stays chosen.
        PendingAlbum = value;
    }
    TBrowseReply reply;
    reply.Sequence = true;
    reply.Consumed = true;
    // The artists refill runs in place, then the value is located in the clicked list.
    Refill(reply, TBrowseList::Artists);
    reply.Locates.push_back({list, std::move(value)});
    return reply;
}

TBrowseReply TBrowseSession::KeyPressed(TBrowseList list, TListKey key) {
    if (!Open)
        return {};
    switch (key) {
    case TListKey::Up:
        // Up at the first row chooses the heading; Down under a chosen heading moves to the first
        // row and takes the key; any Other key leaves the heading.
        return AtFirstRow(list) ? ChooseHeading(list) : TBrowseReply{};
    case TListKey::Down:
        return All(list) ? Consuming(LeaveHeadingToFirstRow(list)) : TBrowseReply{};
    case TListKey::Neutral:
        return {};
    case TListKey::Other:
        break;
    }
    return All(list) ? LeaveHeading(list) : TBrowseReply{};
}

TBrowseReply TBrowseSession::WheelTurned(TBrowseList list, bool up) {
    if (!Open)
        return {};
    // Turning up at the first row chooses the heading and, on the artists list, also ends a folder
    // view; turning down under a chosen heading moves to the first row.
    if (up && AtFirstRow(list)) {
        if (list == TBrowseList::Artists && View == TViewMode::Folder)
            LeaveView();
        return ChooseHeading(list);
    }
    return !up && All(list) ? Consuming(LeaveHeadingToFirstRow(list)) : TBrowseReply{};
}

TBrowseReply TBrowseSession::BarAction(TBrowseList list, TBarAction action, int position, bool cursorMoves) {
    if (!Open)
        return {};
    bool leave = false;
    switch (action) {
    // Line up chooses the heading only from the first row, then refills the following list.
    case TBarAction::LineUp:
        // The albums list keeps its own choice.
        if (!AtFirstRow(list))
            return {};
        All(list) = true;
        return WithInfo(RequeryFollowing(list));
    case TBarAction::LineDown:
        leave = All(list);
        break;
    case TBarAction::Move:
        // A move leaves the heading only to a position past 0.
        leave = All(list) && position > 0;
        break;
    case TBarAction::Other:
        return {};
    }
    if (!leave)
        return {};
    All(list) = false;
    // The moving cursor's data change narrows the lists that follow; a cursor that cannot move
    // raises none, yet they must narrow all the same.
    return cursorMoves ? TBrowseReply{} : ListChanged(list, Current[Side(list)]);
}

TBrowseReply TBrowseSession::SelectArtist(std::string artist) {
    AllArtistsChosen = false;
    AllAlbumsChosen = true;
    TBrowseReply reply;
    // A search or SQL view is dropped and a folder view is kept; the artists are refilled in place
    // so the locate sees the refilled rows.
    if (Searching || View == TViewMode::SQL) {
        Searching = false;
        if (View != TViewMode::Folder)
            View = TViewMode::Browse;
        reply.Sequence = true;
        Refill(reply, TBrowseList::Artists);
    }
    // Otherwise the artist's data change refills the albums and the tablatures.
    reply.Locates.push_back({TBrowseList::Artists, std::move(artist)});
    return reply;
}

TBrowseReply TBrowseSession::SelectAlbum(std::string artist, std::string album) {
    AllArtistsChosen = false;
    AllAlbumsChosen = false;
    TBrowseReply reply;
    reply.Sequence = true;
    if (Searching || View == TViewMode::SQL) {
        Searching = false;
        if (View != TViewMode::Folder)
            View = TViewMode::Browse;
        Refill(reply, TBrowseList::Artists);
    }
    // The artist's locate then reaches ListChanged with this album pending, which keeps
    // AllAlbumsChosen false while the albums are refilled.
    PendingAlbum = album;
    reply.Locates.push_back({TBrowseList::Artists, std::move(artist)});
    reply.Locates.push_back({TBrowseList::Albums, std::move(album)});
    return reply;
}

// Search mode stays: switching the folder view off returns to the search results.
TBrowseReply TBrowseSession::SelectDir(const std::string& fileName) {
    Folder = DirectoryPart(fileName);
    View = TViewMode::Folder;
    return WithInfo(RequerySongs());
}

TBrowseReply TBrowseSession::SQLConfirmed() {
    View = TViewMode::SQL;
    return RequerySongs();
}

TBrowseReply TBrowseSession::SQLFailed() {
    // The view falls back only if the SQL view was current; the tablatures are refilled either
    // way.
    if (View == TViewMode::SQL)
        LeaveView();
    return RequerySongs();
}

TInfoLine TBrowseSession::InfoLine() const {
    TInfoLine line;
    line.AlbumsCaption = Tr("Albums");
    if (!Open)
        return line;
    const std::string artist = Current[0].empty() ? Tr("unknown artist") : Current[0];
    const std::string album = Current[1].empty() ? Tr("unknown album") : Current[1];
    if (!AllArtistsChosen)
        line.AlbumsCaption += " (" + artist + ")";
    switch (View) {
    case TViewMode::Folder:
        line.Text = Folder;
        line.Button = TModeButton::Folder;
        return line;
    case TViewMode::SQL:
        line.Text = Tr("SQL Query Results");
        line.Button = TModeButton::SQL;
        return line;
    case TViewMode::Search:
        line.Text = Tr("Search Results") + " (" + Input.SearchText + ")";
        line.Button = TModeButton::Search;
        return line;
    case TViewMode::Browse:
        break;
    }
    // In browsing, an artist alone gives "artist", both give "artist > album", an album under all
    // artists gives the album, and both headings give an empty line.
    if (AllArtistsChosen)
        line.Text = AllAlbumsChosen ? std::string() : album;
    else
        line.Text = AllAlbumsChosen ? artist : artist + " > " + album;
    return line;
}
