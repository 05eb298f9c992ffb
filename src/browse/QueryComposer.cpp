/*
 * Composes the SQL texts of the artists, albums and tablature lists from one BrowseInput by plain
 * string joining. Values pass through QuoteValue into single-quoted literals, SearchPattern adds
 * the LIKE wildcards, and SearchTest picks the column test, dropping it or grouping it when a
 * chosen artist or album already narrows the rows. The *SQL routines join a SELECT, an optional
 * WHERE made of these pieces and an order clause ending in a semicolon. CountSQL and WithUnsorted
 * derive counting forms from such texts.
 */
#include "browse/QueryComposer.h"

namespace {

constexpr char Separator = '/';

bool ValidSearchField(const BrowseInput& in) {
    // Accepts only values comparing from Title to All; anything else makes the search routines
    // return an empty text.
    return in.SearchField >= TSearchField::Title && in.SearchField <= TSearchField::All;
}

std::string ArtistEquals(const BrowseInput& in) {
    return "artist='" + QuoteValue(in.Artist) + "' ";
}
std::string AlbumEquals(const BrowseInput& in) {
    return "album='" + QuoteValue(in.Album) + "' ";
}

std::string LikeTest(const char* field, const BrowseInput& in) {
    // Example: SearchText it's with Contains gives title LIKE '%it''s%' followed by a blank, so
    // the next clause can follow directly.
    return std::string(field) + " LIKE '" + SearchPattern(in) + "' ";
}

// The five text columns and the file-name clause; the caller closes the last quote.
std::string AllColumnsTest(const BrowseInput& in) {
    const std::string p = SearchPattern(in);
    return "title LIKE '" + p + "' OR artist LIKE '" + p + "' OR album LIKE '" + p + "' OR words LIKE '" + p +
           "' OR music LIKE '" + p + FileNameClause(in);
}

// The test of the searched field, empty when a chosen row already fixes that field. The five-column
// test is put in parentheses when it follows other tests.
std::string SearchTest(const BrowseInput& in, bool artistFixed, bool albumFixed) {
    switch (in.SearchField) {
    case TSearchField::Title:
        return LikeTest("title", in);
    case TSearchField::Artist:
        return artistFixed ? "" : LikeTest("artist", in);
    case TSearchField::Album:
        return albumFixed ? "" : LikeTest("album", in);
    case TSearchField::All: {
        // AND binds tighter than OR, so after artist='x' AND an ungrouped chain would tie only the
        // title test to the artist.
        const bool grouped = artistFixed || albumFixed;
        std::string test = grouped ? "(" : "";
        test += AllColumnsTest(in);
        // Closes the quote the last pattern left open, and the parenthesis when one was opened.
        test += grouped ? "') " : "' ";
        return test;
    }
    }
    return "";
}

} // namespace

std::string QuoteValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // O'Brien becomes O''Brien, which SQL reads back as one quote inside the literal; nothing else
    // is escaped.
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}

std::string ArtistOrderClause(const BrowseInput& in) {
    return in.ArtistsSortDirection ? "ORDER BY artist COLLATE NOCASE;"
                                   : "ORDER BY artist COLLATE NOCASE DESC;";
}

std::string AlbumOrderClause(const BrowseInput& in) {
    return in.AlbumsSortDirection ? "ORDER BY album COLLATE NOCASE;" : "ORDER BY album COLLATE NOCASE DESC;";
}

std::string SongOrderClause(const BrowseInput& in) {
    // With no sort column only the semicolon remains, which gives WithUnsorted its unsorted text.
    if (in.SortColumns.empty())
        return ";";
    std::string list;
    for (const SortColumn& column : in.SortColumns) {
        if (!list.empty())
            list += ", ";
        // Field names go in unquoted. Title ascending then artist descending gives ORDER BY title
        // COLLATE NOCASE, artist COLLATE NOCASE DESC;
        list += column.Field + " COLLATE NOCASE";
        if (column.Descending)
            list += " DESC";
    }
    return "ORDER BY " + list + ";";
}

std::string SearchPattern(const BrowseInput& in) {
    const std::string t = QuoteValue(in.SearchText);
    switch (in.SearchCompareMode) {
    case TSearchCompareMode::Contains:
        return "%" + t + "%";
    case TSearchCompareMode::BeginsWith:
        return t + "%";
    case TSearchCompareMode::Equals:
        return t;
    }
    return "";
}

std::string FileNameClause(const BrowseInput& in) {
    switch (in.FileNameSearch) {
    case TFileNameSearch::FileName: {
        const std::string p = SearchPattern(in);
        // Starts by closing the caller's open quote and ends with its own left open. With Contains
        // and tab: ' OR filename LIKE '%tab%' AND NOT filename LIKE '%tab%/%; AND binds first, so
        // the NOT narrows only the filename test, dropping paths where an occurrence is followed
        // by a separator.
        return "' OR filename LIKE '" + p + "' AND NOT filename LIKE '" + p + Separator + "%";
    }
    case TFileNameSearch::WholePath:
        return "' OR filename LIKE '" + SearchPattern(in);
    case TFileNameSearch::None:
        break;
    }
    // None adds nothing, so the caller's closing quote ends the last column test.
    return "";
}

std::string ArtistsBrowseSQL(const BrowseInput& in) {
    return "SELECT DISTINCT artist FROM tablatures " + ArtistOrderClause(in);
}

std::string AlbumsBrowseSQL(const BrowseInput& in) {
    const std::string where = in.AllArtists ? "" : "WHERE " + ArtistEquals(in);
    return "SELECT DISTINCT album FROM tablatures " + where + AlbumOrderClause(in);
}

std::string SongsBrowseSQL(const BrowseInput& in) {
    std::string where;
    if (!in.AllArtists)
        where = ArtistEquals(in);
    if (!in.AllAlbums)
        where += (where.empty() ? "" : "AND ") + AlbumEquals(in);
    return "SELECT * FROM tablatures " + (where.empty() ? "" : "WHERE " + where) + SongOrderClause(in);
}

std::string ArtistsSearchSQL(const BrowseInput& in) {
    if (!ValidSearchField(in))
        return "";
    return "SELECT DISTINCT artist FROM tablatures WHERE " + SearchTest(in, false, false) +
           ArtistOrderClause(in);
}

// With a chosen artist the five-column test follows the artist test, a single-field test precedes it.
std::string AlbumsSearchSQL(const BrowseInput& in) {
    if (!ValidSearchField(in))
        return "";
    std::string where;
    // With an artist chosen and the artist column searched, only the artist test remains, so that
    // artist's albums are listed whatever the search text.
    if (in.AllArtists)
        where = SearchTest(in, false, false);
    else if (in.SearchField == TSearchField::All)
        where = ArtistEquals(in) + "AND " + SearchTest(in, true, false);
    else if (in.SearchField == TSearchField::Artist)
        where = ArtistEquals(in);
    else
        where = SearchTest(in, true, false) + "AND " + ArtistEquals(in);
    return "SELECT DISTINCT album FROM tablatures WHERE " + where + AlbumOrderClause(in);
}

std::string SongsSearchSQL(const BrowseInput& in) {
    if (!ValidSearchField(in))
        return "";
    std::string where;
    if (!in.AllArtists)
        where = ArtistEquals(in);
    if (!in.AllAlbums)
        where += (where.empty() ? "" : "AND ") + AlbumEquals(in);
    // The test is empty only when a chosen artist or album fixes the searched field, and then
    // where is not empty, so WHERE is never left bare.
    const std::string test = SearchTest(in, !in.AllArtists, !in.AllAlbums);
    if (!where.empty() && !test.empty())
        where += "AND ";
    return "SELECT * FROM tablatures WHERE " + where + test + SongOrderClause(in);
}

std::string FolderSQL(const BrowseInput& in) {
    // The directory part of a file in the root folder is the separator itself; dropping trailing
    // separators keeps the patterns from doubling it, which would match nothing.
    std::string_view folder = in.FolderPath;
    while (!folder.empty() && folder.back() == Separator)
        folder.remove_suffix(1);
    // Example: FolderPath /tabs/rock/ gives f = /tabs/rock/, matching /tabs/rock/a.txt but not
    // /tabs/rock/live/b.txt; FolderPath / gives f = /.
    const std::string f = QuoteValue(folder) + Separator;
    // LIKE ignores ASCII case and takes "_" and "%" in a folder name as wildcards; Linux paths
    // are case-sensitive and may hold both, so the folder must also begin the path exactly.
    return "SELECT * FROM tablatures WHERE (filename LIKE '" + f + "%') AND NOT (filename LIKE '" + f + "%" +
           Separator + "%') AND substr(filename, 1, length('" + f + "')) = '" + f + "' " +
           SongOrderClause(in);
}

std::string CountSQL(std::string_view rowsSql) {
    // A semicolon inside the parentheses would not parse: SELECT * FROM t ORDER BY x; becomes
    // SELECT COUNT(*) FROM (SELECT * FROM t ORDER BY x);
    while (!rowsSql.empty() && (rowsSql.back() == ';' || static_cast<unsigned char>(rowsSql.back()) <= ' '))
        rowsSql.remove_suffix(1);
    return "SELECT COUNT(*) FROM (" + std::string(rowsSql) + ");";
}

namespace {

// in is a copy, so clearing its sort columns leaves the caller's untouched.
TListQuery WithUnsorted(BrowseInput in, std::string (*sql)(const BrowseInput&)) {
    TListQuery query;
    query.Sql = sql(in);
    in.SortColumns.clear();
    query.UnsortedSql = sql(in);
    return query;
}

} // namespace

TListQuery SongsBrowseQuery(const BrowseInput& in) {
    return WithUnsorted(in, SongsBrowseSQL);
}

TListQuery SongsSearchQuery(const BrowseInput& in) {
    return WithUnsorted(in, SongsSearchSQL);
}
