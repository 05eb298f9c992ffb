/*
 * Tests TCatalogueStore, which writes a catalogue file. The calls run in order: CreateCatalogue or
 * OpenCatalogue, then BeginTablatures, AddTablature for each record, EndTablatures and
 * CloseCatalogue. Changes made without EndTablatures are undone when the store is destroyed. The
 * tests check the exact schema, the conversion of record texts to trimmed UTF-8, and the error and
 * dbinfo rows that replace earlier ones. They also check that each failure answers false and
 * leaves the file's previous rows, and they cover TAnsiDecoder's code page choice and DOS date
 * packing.
 */
#include "catalogue/CatalogueStore.h"
#include "CatalogueFixtures.h"
#include "LocalTime.h"
#include "base/Translate.h"
#include "readers/TabRead.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Starts from a cleared record with a fixed file name and FileDate 0, so only the encoding, title
// and year differ between records.
TabInfo Record(TabEncoding encoding, const std::string& title, int32_t year = 0) {
    TabInfo info;
    ClearTabInfo(info);
    info.Encoding = encoding;
    info.Year = year;
    CopyToField(info.Title, TabTextSize, title);
    CopyToField(info.FileName, TabPathSize, "/tabs/song.gp5");
    info.FileDate = 0;
    return info;
}

// Zeroes the field first, then writes each unit low byte first, so the units after the text are
// zero and end it.
void SetUtf16(char* field, const std::u16string& text) {
    ZeroField(field, TabTextSize);
    for (size_t i = 0; i < text.size(); ++i) {
        field[2 * i] = static_cast<char>(text[i] & 0xFF);
        field[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
}

// Packs a local time in DOS form. It gives 0 for a time outside the packed range, as the last test
// shows.
uint32_t LocalDos(int year, int month, int day, int hour, int minute, int second) {
    return PackDosDateTime(LocalTime(year, month, day, hour, minute, second));
}

// Writes records into a new catalogue the way a scan does and returns the file.
std::string Catalogue(const TTempDir& dir, const std::vector<TabInfo>& records,
                      const std::string& codePage = "") {
    // EXPECT rather than ASSERT, since a helper that returns a value cannot use ASSERT.
    const std::string path = dir / "tabs.db3";
    TCatalogueStore store(codePage);
    EXPECT_TRUE(store.CreateCatalogue(path));
    EXPECT_TRUE(store.BeginTablatures());
    for (const TabInfo& r : records)
        store.AddTablature(r);
    EXPECT_TRUE(store.EndTablatures());
    EXPECT_TRUE(store.CloseCatalogue());
    return path;
}

TEST(CatalogueStore, SchemaIsExact) {
    TTempDir dir;
    const std::string path = Catalogue(dir, {});
    const TRows columns =
        Rows(path, "SELECT m.name, p.name, p.type, p.pk FROM sqlite_master m, "
                   "pragma_table_info(m.name) p WHERE m.type = 'table' ORDER BY m.rowid, p.cid");
    // The expected rows follow table creation order (rowid), then column order (cid).
    const TRows expected = {
        {"tablatures", "id", "INTEGER", "1"},
        {"tablatures", "title", "VARCHAR(100)", "0"},
        {"tablatures", "artist", "VARCHAR(100)", "0"},
        {"tablatures", "album", "VARCHAR(100)", "0"},
        {"tablatures", "year", "INTEGER", "0"},
        {"tablatures", "words", "VARCHAR(100)", "0"},
        {"tablatures", "music", "VARCHAR(100)", "0"},
        {"tablatures", "filename", "VARCHAR(270)", "0"},
        {"tablatures", "filesize", "INTEGER", "0"},
        {"tablatures", "filedate", "VARCHAR(20)", "0"},
        {"directories", "id", "INTEGER", "1"},
        {"directories", "directory", "VARCHAR(270)", "0"},
        {"errors", "id", "INTEGER", "1"},
        {"errors", "filename", "VARCHAR(270)", "0"},
        {"errors", "error", "VARCHAR(100)", "0"},
        {"dbinfo", "iKey", "TEXT", "0"},
        {"dbinfo", "iValue", "TEXT", "0"},
    };
    EXPECT_EQ(columns, expected);
    EXPECT_EQ(Rows(path,
                   "SELECT m.name, m.tbl_name, i.name FROM sqlite_master m, pragma_index_info(m.name) i "
                   "WHERE m.type = 'index' ORDER BY m.name"),
              (TRows{{"ialbum", "tablatures", "album"}, {"iartist", "tablatures", "artist"}}));

    TCatalogueStore again;
    // CreateCatalogue refuses a file that already exists instead of writing over it.
    EXPECT_FALSE(again.CreateCatalogue(path));
}

TEST(CatalogueStore, RowsReadBackTrimmedAndConverted) {
    std::vector<TabInfo> records = {
        Record(teAnsi, "  Foo\t", 1998),
        Record(teAnsi, "   "),
        Record(teAnsi, "Caf\xe9"),     // CP1252, the code page of an English interface
        Record(teAnsi, "Caf\xc3\xa9"), // already UTF-8
        Record(teUtf8, "\x01 B\xc3\xa4r \n"),
        Record(teUtf16, ""),
        Record(teUtf16, ""),
    };
    SetUtf16(records[5].Title, u" \u041f\u0435\u0441\u043d\u044f \U0001D11E ");
    SetUtf16(records[6].Title, u"a\xD800"
                               u"b\xDC00");
    std::memset(records[6].Artist, 'x', TabTextSize); // no zero unit: all 256 units are the text
    CopyToField(records[0].FileName, TabPathSize, "/tabs/ Foo .gp5 "); // paths are not trimmed
    records[0].FileSize = 1234;
    records[0].FileDate = LocalDos(2010, 3, 5, 14, 7, 36);
    // 7 is outside the encodings. AddTablature answers false and adds no row, which is why the row
    // count below equals records.size().
    TabInfo unknown = Record(static_cast<TabEncoding>(7), "seven");

    TTempDir dir;
    const std::string path = dir / "tabs.db3";
    {
        TCatalogueStore store;
        ASSERT_TRUE(store.CreateCatalogue(path));
        ASSERT_TRUE(store.BeginTablatures());
        for (const TabInfo& r : records)
            EXPECT_TRUE(store.AddTablature(r));
        EXPECT_FALSE(store.AddTablature(unknown));
        EXPECT_TRUE(store.EndTablatures());
    }
    const TRows rows =
        Rows(path, "SELECT title, year, artist, filesize, filedate FROM tablatures ORDER BY id");
    ASSERT_EQ(rows.size(), records.size());
    // Leading and trailing spaces and tabs are trimmed. The date keeps minutes only, so the 36
    // seconds are dropped.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Foo", "1998", "", "1234", "2010-03-05 14:07"}));
    // A blank title is stored as "", while year 0 and FileDate 0 become NULL. FileSize 0 stays 0.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"", Null, "", "0", Null}));
    EXPECT_EQ(rows[2][0], "Caf\xc3\xa9");
    // The CP1252 byte and the text that is already UTF-8 end up as the same bytes.
    EXPECT_EQ(rows[3][0], "Caf\xc3\xa9");
    // For UTF-8 input, the control byte, the spaces and the newline around the text are trimmed.
    EXPECT_EQ(rows[4][0], "B\xc3\xa4r");
    EXPECT_EQ(rows[5][0], "\xd0\x9f\xd0\xb5\xd1\x81\xd0\xbd\xd1\x8f \xf0\x9d\x84\x9e");
    // Each lone surrogate becomes U+FFFD, and the letters between them are kept.
    EXPECT_EQ(rows[6][0], "a\xef\xbf\xbd"
                          "b\xef\xbf\xbd");
    std::string units256;
    for (int i = 0; i < 256; ++i)
        units256 += "\xe7\xa1\xb8"; // U+7878, the unit of two 'x' bytes
    EXPECT_EQ(rows[6][2], units256);
    EXPECT_EQ(Rows(path, "SELECT filename FROM tablatures WHERE id = 1"), (TRows{{"/tabs/ Foo .gp5 "}}));
}

TEST(CatalogueStore, AnsiTextsFollowTheCodePageChoice) {
    TTempDir dir;
    const std::string cyrillic = "\xcf\xe5\xf1\xed\xff"; // "Песня" in CP1251
    const std::string utf8 = "\xd0\x9f\xd0\xb5\xd1\x81\xd0\xbd\xd1\x8f";
    // An explicit choice, and "System Default" with a Russian interface.
    Catalogue(dir, {Record(teAnsi, cyrillic)}, "cp1251");
    EXPECT_EQ(Rows(dir / "tabs.db3", "SELECT title FROM tablatures"), (TRows{{utf8}}));

    // A decoder made while the language is "ru" keeps its code page after the language is switched
    // back. A decoder made under "en" uses CP1252.
    UseLanguage("ru");
    TAnsiDecoder systemDefault;
    UseLanguage("en");
    std::string out;
    systemDefault.Decode(cyrillic, out);
    EXPECT_EQ(out, utf8);
    EXPECT_EQ(TAnsiDecoder().CodePage(), "CP1252");
    // A byte CP1252 leaves undefined does not lose the rest of the text.
    TAnsiDecoder("cp1252").Decode("a\x81z", out);
    EXPECT_EQ(out, "a\xef\xbf\xbdz");
}

TEST(CatalogueStore, ErrorsAndInfoReplaceTheirRows) {
    TTempDir dir;
    const std::string path = Catalogue(dir, {});
    TCatalogueStore store;
    ASSERT_TRUE(store.OpenCatalogue(path));
    // A '|' in a file name or error text is stored unchanged.
    EXPECT_TRUE(store.WriteErrors({{"/tabs/a|b.gp5", "Cannot read BYTE"}, {"/tabs/c.gp5", "x|y"}}));
    EXPECT_TRUE(store.WriteInfo(1500, 2));
    // The second WriteInfo replaces the first: five rows remain, holding 75000. Values are stored
    // with typeof 'text'.
    EXPECT_TRUE(store.WriteInfo(75000, 2));
    EXPECT_EQ(Rows(path, "SELECT filename, error FROM errors ORDER BY id"),
              (TRows{{"/tabs/a|b.gp5", "Cannot read BYTE"}, {"/tabs/c.gp5", "x|y"}}));
    const TRows info = Rows(path, "SELECT iKey, iValue, typeof(iValue) FROM dbinfo ORDER BY rowid");
    ASSERT_EQ(info.size(), 5u);
    EXPECT_EQ(info[0][0], "upd_date");
    EXPECT_FALSE(info[0][1].empty());
    EXPECT_EQ(info[1][0], "upd_time");
    EXPECT_EQ(info[1][1].find_first_of("0123456789"), 0u) << info[1][1];
    EXPECT_EQ(info[2], (std::vector<std::string>{"upd_msec", "75000", "text"}));
    EXPECT_EQ(info[3], (std::vector<std::string>{"err_count", "2", "text"}));
    EXPECT_EQ(info[4], (std::vector<std::string>{"db_ver", "3", "text"}));

    // An empty list empties the errors table.
    EXPECT_TRUE(store.WriteErrors({}));
    EXPECT_TRUE(Rows(path, "SELECT * FROM errors").empty());
}

// A write of the error list or of dbinfo that fails answers false and leaves the previous rows.
TEST(CatalogueStore, ErrorsAndInfoThatCannotBeWrittenAnswerFalse) {
    TTempDir dir;
    const std::string path = Catalogue(dir, {});
    TCatalogueStore store;
    ASSERT_TRUE(store.OpenCatalogue(path));
    ASSERT_TRUE(store.WriteErrors({{"/tabs/old.gp5", "Cannot read BYTE"}}));
    ASSERT_TRUE(store.WriteInfo(1500, 1));
    const TRows oldInfo = Rows(path, "SELECT * FROM dbinfo");
    const TRows oldErrors = {{"/tabs/old.gp5", "Cannot read BYTE"}};
    // A row that cannot be inserted (a constraint refuses it).
    store.CloseCatalogue();
    RefuseWrites(path, "errors");
    RefuseWrites(path, "dbinfo");
    ASSERT_TRUE(store.OpenCatalogue(path));
    EXPECT_FALSE(store.WriteErrors({{"/tabs/new.gp5", "x"}}));
    // LastError carries SQLite's message for the refused row.
    EXPECT_EQ(store.LastError(), "CHECK constraint failed: refused");
    EXPECT_FALSE(store.WriteInfo(2500, 1));
    EXPECT_EQ(Rows(path, "SELECT filename, error FROM errors"), oldErrors);
    EXPECT_EQ(Rows(path, "SELECT * FROM dbinfo"), oldInfo);
    store.CloseCatalogue();
    AllowWrites(path, "errors");
    AllowWrites(path, "dbinfo");
    ASSERT_TRUE(store.OpenCatalogue(path));
    // A commit that cannot take the file: another connection keeps reading it (after the store
    // has waited its busy time).
    TSqlConnection reader;
    // A read-only connection stopped partway through a SELECT keeps its read lock, so the store's
    // commit fails after its wait. Reset releases the lock, and the same write then succeeds.
    ASSERT_TRUE(reader.Open(path, SQLITE_OPEN_READONLY));
    TSqlStatement reading;
    ASSERT_TRUE(reading.Prepare(reader, "SELECT * FROM errors"));
    ASSERT_EQ(reading.Step(), SQLITE_ROW);
    EXPECT_FALSE(store.WriteErrors({{"/tabs/new.gp5", "x"}}));
    reading.Reset();
    EXPECT_EQ(Rows(path, "SELECT filename, error FROM errors"), oldErrors);
    EXPECT_TRUE(store.WriteErrors({{"/tabs/new.gp5", "x"}}));
}

TEST(CatalogueStore, FailuresAnswerFalseAndTouchNothing) {
    TTempDir dir;
    WriteFile(dir / "text.db3",
              "this is not a database, just some text that is long enough to look like a page");
    const std::string old = dir / "v2.db3";
    {
        TSqlConnection db;
        ASSERT_TRUE(db.Open(old, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
        ASSERT_TRUE(
            db.Exec("CREATE TABLE tablatures (id INTEGER PRIMARY KEY, title VARCHAR(100), artist "
                    "VARCHAR(100), album VARCHAR(100), year INTEGER, words VARCHAR(100), music "
                    "VARCHAR(100), filename VARCHAR(270), filesize INTEGER);"
                    "CREATE TABLE directories (id INTEGER PRIMARY KEY, directory VARCHAR(270));"
                    "CREATE TABLE errors (id INTEGER PRIMARY KEY, filename VARCHAR(270), error VARCHAR(100));"
                    "CREATE TABLE dbinfo (iKey TEXT, iValue TEXT);"));
    }
    TCatalogueStore store;
    // Opening a missing file answers false and creates nothing.
    EXPECT_FALSE(store.OpenCatalogue(dir / "missing.db3"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.db3"));
    EXPECT_FALSE(store.OpenCatalogue(dir / "text.db3"));
    EXPECT_FALSE(store.CreateCatalogue(dir / "text.db3"));
    // This schema has no filedate column, so the file is refused instead of being written over.
    EXPECT_FALSE(store.OpenCatalogue(old)); // an older schema is not written over with version 3
    EXPECT_FALSE(store.CreateCatalogue(dir / "no-such-folder/tabs.db3"));

    TabInfo r = Record(teAnsi, "a");
    ASSERT_TRUE(store.CreateCatalogue(dir / "new.db3"));
    // AddTablature answers false until BeginTablatures has prepared its insert.
    EXPECT_FALSE(store.AddTablature(r)); // no insert prepared yet
    ASSERT_TRUE(store.BeginTablatures());
    // A path byte that is not valid UTF-8 makes AddTablature answer false and write no row;
    // EndTablatures still succeeds.
    CopyToField(r.FileName, TabPathSize, "/tabs/caf\xe9.gp5");
    EXPECT_FALSE(store.AddTablature(r));
    EXPECT_TRUE(store.EndTablatures());
    EXPECT_TRUE(Rows(dir / "new.db3", "SELECT * FROM tablatures").empty());
}

// What a scan has written before EndTablatures is undone when the store goes away without it.
TEST(CatalogueStore, UnfinishedRewriteLeavesThePreviousCatalogue) {
    TTempDir dir;
    const std::string path = Catalogue(dir, {Record(teAnsi, "old")});
    {
        TCatalogueStore store;
        ASSERT_TRUE(store.OpenCatalogue(path));
        // The clear, the new directory and the new row are all undone together. The index count
        // shows that the catalogue's two indexes are left as they were.
        ASSERT_TRUE(store.ClearCatalogue());
        store.WriteDirectories({"/new"});
        ASSERT_TRUE(store.BeginTablatures());
        ASSERT_TRUE(store.AddTablature(Record(teAnsi, "new")));
    }
    EXPECT_EQ(Rows(path, "SELECT title FROM tablatures"), (TRows{{"old"}}));
    EXPECT_TRUE(Rows(path, "SELECT * FROM directories").empty());
    EXPECT_EQ(Rows(path, "SELECT count(*) FROM sqlite_master WHERE type = 'index'"), (TRows{{"2"}}));
}

TEST(CatalogueStore, DosDatesOutsideThePackedRangeAreNull) {
    char text[24];
    // The packed range runs from 1980 to 2107. A time just outside it packs to 0, which
    // FormatDosDateTime refuses.
    EXPECT_EQ(LocalDos(1979, 12, 31, 23, 59, 0), 0u);
    EXPECT_EQ(LocalDos(2108, 1, 1, 0, 0, 0), 0u);
    EXPECT_FALSE(FormatDosDateTime(0, text));
    ASSERT_TRUE(FormatDosDateTime(LocalDos(1980, 1, 1, 0, 0, 0), text));
    EXPECT_STREQ(text, "1980-01-01 00:00");
    ASSERT_TRUE(FormatDosDateTime(LocalDos(2107, 12, 31, 23, 59, 58), text));
    // The last second that can be packed is 58, and it is formatted to minutes.
    EXPECT_STREQ(text, "2107-12-31 23:59");
    // The year field 30 (2010), month 2 and day 30 form an impossible date, which
    // FormatDosDateTime refuses.
    EXPECT_FALSE(FormatDosDateTime((uint32_t(30) << 25 | 2u << 21 | 30u << 16), text)); // 30 February
}

} // namespace
