/*
 * Tests web search in two parts: building the address to open from an engine list, a position, a
 * term and a search field, and storing engines in an INI file's WebSearch section. The address
 * tests check that the term replaces each "$SEARCHTERM", with spaces as plus and other bytes
 * percent-encoded. They also check that an empty template falls back to another and that a
 * position outside the list gives an empty address. The storage tests write through
 * TIniFile::Update and read back with ReadEngines, which appends to the list it is given and stops
 * at the last engine with a key in the file.
 */
#include "settings/WebSearch.h"

#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace {

// Builds an engine from its title and four address templates, given in the order title, artist,
// album and all.
WSItem Engine(const char* title, const char* url, const char* artist, const char* album, const char* all) {
    return WSItem{title, url, artist, album, all};
}

TEST(WebSearchAddressTest, TheTermReplacesEveryPlaceholderWithSpacesAsPlus) {
    // One engine at position 0: its title template holds the placeholder twice, its artist
    // template a lowercase spelling and its album template none. The rows can then tell a replaced
    // placeholder from a template passed through unchanged.
    const WSEngineList list = {Engine("E", "https://t/?q=$SEARCHTERM&again=$SEARCHTERM",
                                      "https://a/$searchterm", "https://al/no-placeholder",
                                      "https://all/?q=$SEARCHTERM")};
    struct {
        const char* term;
        TSearchField field;
        const char* expected;
    } rows[] = {
        {"one two three", TSearchField::Title, "https://t/?q=one+two+three&again=one+two+three"},
        {" a  b ", TSearchField::All, "https://all/?q=+a++b+"},
        // Characters that end or change a query value, and non-ASCII letters, go in as UTF-8 bytes.
        {"R&B #1 100%?+=/", TSearchField::All, "https://all/?q=R%26B+%231+100%25%3F%2B%3D%2F"},
        {"Café Ölwerk", TSearchField::All, "https://all/?q=Caf%C3%A9+%C3%96lwerk"},
        {"Сплин", TSearchField::All, "https://all/?q=%D0%A1%D0%BF%D0%BB%D0%B8%D0%BD"},
        {"a-b_c.d~e", TSearchField::All, "https://all/?q=a-b_c.d~e"},
        {"x $SEARCHTERM", TSearchField::All,
         "https://all/?q=x+%24SEARCHTERM"},                   // the inserted term is not scanned again
        {"x", TSearchField::Artist, "https://a/$searchterm"}, // case-sensitive placeholder
        {"x", TSearchField::Album, "https://al/no-placeholder"},
        {"", TSearchField::All, "https://all/?q="},
    };
    // Every row asks for engine 0; a failing row prints its term.
    for (const auto& r : rows)
        EXPECT_EQ(WebSearchAddress(list, 0, r.term, r.field), r.expected) << r.term;
}

// When the field's template is empty, All falls back to Title, Artist, then Album. Any other field
// tries All first, then the first set template in that order. An engine with nothing set gives an
// empty address.
TEST(WebSearchAddressTest, AnEmptyTemplateFallsBack) {
    struct {
        WSItem engine;
        TSearchField field;
        const char* expected;
    } rows[] = {
        {Engine("", "", "", "", "all"), TSearchField::Title, "all"},
        {Engine("", "", "", "", "all"), TSearchField::Artist, "all"},
        {Engine("", "", "", "", "all"), TSearchField::Album, "all"},
        {Engine("", "title", "", "", ""), TSearchField::All, "title"},
        {Engine("", "", "", "album", ""), TSearchField::All, "album"}, // All, Title, Artist, then Album
        {Engine("", "", "artist", "album", ""), TSearchField::All, "artist"},
        {Engine("", "title", "artist", "", ""), TSearchField::Album, "title"}, // All, then the first set
        {Engine("", "", "", "album", ""), static_cast<TSearchField>(7),
         "album"}, // no such field: the first set
        {Engine("", "", "", "", ""), TSearchField::Title, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(WebSearchAddress({r.engine}, 0, "x", r.field), r.expected)
            << ChoiceNumber(r.field) << " " << r.expected;
}

TEST(WebSearchAddressTest, NothingToOpenWithoutAnEngineAtThePosition) {
    // Positions 2 and -1 fall outside this two-engine list, and an empty list has no engine at 0,
    // so each of those gives an empty address.
    const WSEngineList two = {Engine("A", "a", "", "", ""), Engine("B", "b", "", "", "")};
    EXPECT_EQ(WebSearchAddress(two, 1, "x", TSearchField::Title), "b");
    EXPECT_EQ(WebSearchAddress(two, 2, "x", TSearchField::Title), "");
    EXPECT_EQ(WebSearchAddress(two, -1, "x", TSearchField::Title), "");
    EXPECT_EQ(WebSearchAddress({}, 0, "x", TSearchField::Title), "");
}

class EngineStorageTest : public ::testing::Test {
protected:
    // Replaces config.ini with exactly these bytes, so a row can supply a hand-made file.
    void Write(const std::string& text) { std::ofstream(Path, std::ios::binary) << text; }

    QTemporaryDir Dir;
    // Dir must be declared before Path, because this initializer reads it; the file goes away with
    // the temporary directory.
    std::string Path = Dir.filePath("config.ini").toStdString();
};

TEST_F(EngineStorageTest, EnginesSurviveAWriteAndAreAppendedWhenRead) {
    // A Cyrillic title, a spaced value and a quoted value must all come back unchanged.
    const WSEngineList engines = {
        Engine("Поиск", "https://s/?q=$SEARCHTERM", "", " spaced ", "'quoted'"),
        Engine("", "", "https://a/$SEARCHTERM", "", ""),
    };
    TIniFile(Path).Update([&](TIniDocument& doc) { WriteEngines(doc, engines); });
    // The list already holds one engine, so the two read engines must come after it, giving 3.
    WSEngineList read = {Engine("Kept", "", "", "", "")};
    ReadEngines(TIniFile(Path), read);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].Title, "Kept");
    for (size_t i = 0; i < engines.size(); ++i) {
        EXPECT_EQ(read[i + 1].Title, engines[i].Title);
        EXPECT_EQ(read[i + 1].TitleURL, engines[i].TitleURL);
        EXPECT_EQ(read[i + 1].ArtistURL, engines[i].ArtistURL);
        EXPECT_EQ(read[i + 1].AlbumURL, engines[i].AlbumURL);
        EXPECT_EQ(read[i + 1].AllURL, engines[i].AllURL);
    }
}

TEST_F(EngineStorageTest, AShorterListLeavesTheOldKeysUnread) {
    TIniFile file(Path);
    file.Update([](TIniDocument& doc) {
        WriteEngines(doc, {Engine("A", "a", "", "", ""), Engine("B", "b", "", "", "")});
    });
    // The second write stores one engine but leaves Item_1_Title=B behind. The next line shows
    // that key is still in the file, and the read shows ItemsCount=1 keeps it out.
    file.Update([](TIniDocument& doc) { WriteEngines(doc, {Engine("C", "c", "", "", "")}); });
    EXPECT_EQ(TIniFile(Path).ReadString("WebSearch", "Item_1_Title", ""), "B");
    WSEngineList read;
    ReadEngines(TIniFile(Path), read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Title, "C");
}

TEST_F(EngineStorageTest, MissingKeysReadAsDefaultsAndTheCountStopsAtTheLastEngineHeld) {
    // Each row gives the number of engines a file yields. A negative or non-numeric count yields
    // none, and a count past the keys present stops at the last engine with a key, so the fourth
    // row yields 1 from a count of 3.
    struct {
        const char* text;
        size_t count;
    } rows[] = {
        {"[WebSearch]\nItemsCount=3\nItem_0_Title=Only\nItem_2_AllURL=u\n", 3},
        {"[WebSearch]\nItemsCount=-2\nItem_0_Title=Only\n", 0},
        {"[WebSearch]\nItemsCount=many\nItem_0_Title=Only\n", 0},
        // A cut write or a hand edit: no empty engines past the last one in the file.
        {"[WebSearch]\nItemsCount=3\nItem_0_Title=Only\n", 1},
        {"[WebSearch]\nItemsCount=2147483647\nitem_1_allurl=u\nItem_x_Title=no\nItem_999999_Title=far\n", 2},
        {"[WebSearch]\nItemsCount=2000000000\n", 0},
        {"", 0},
    };
    // Each row rewrites the file and reads it into a fresh list.
    for (const auto& r : rows) {
        Write(r.text);
        WSEngineList read;
        ReadEngines(TIniFile(Path), read);
        EXPECT_EQ(read.size(), r.count) << r.text;
    }
    // In the first row again, engine 1 has no keys, so it reads as "<no title>" with empty
    // addresses. Engine 2 has only its AllURL.
    Write(rows[0].text);
    WSEngineList read;
    ReadEngines(TIniFile(Path), read);
    EXPECT_EQ(read[0].Title, "Only");
    EXPECT_EQ(read[1].Title, "<no title>");
    EXPECT_EQ(read[1].TitleURL + read[1].ArtistURL + read[1].AlbumURL + read[1].AllURL, "");
    EXPECT_EQ(read[2].Title, "<no title>");
    EXPECT_EQ(read[2].AllURL, "u");
}

} // namespace
