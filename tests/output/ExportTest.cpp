/*
 * Checks exports of row lists into memory through a string sink, format by format: the exact XML,
 * HTML and Excel bytes, code pages, progress and stop, the Excel row cap, failure texts and the
 * helpers for file targets. Rows come from test row sources, either the two-row fixture or a
 * generator that counts how many rows it hands out. Expected Excel bytes are built record by
 * record with ByteBuilder through the Label and Integer helpers, so one changed byte shows. The
 * test that switches the interface language sets it back before asserting.
 */
#include "output/Export.h"
#include "ByteBuilder.h"
#include "OutputTestSupport.h"
#include "base/Translate.h"
#include "output/XlsWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The first row needs escaping in XML and HTML and holds é. The second has no year and several
// empty texts. Field order is title, artist, album, year, words, music, file name, size.
std::vector<TExportRow> Fixture() {
    return {
        {"a<b&c", "Me > You", "Caf\u00e9", 1998, "Lyricist", "Composer", "/tabs/a.gp5", 1234},
        {"Second", "", "", std::nullopt, "", "Mu", "/tabs/b.gp4", 0},
    };
}

// Runs an export into memory and returns its result, leaving whatever was written in out even when
// the export fails.
TExportResult Exported(TExportKind kind, TTestRowSource& source, std::string& out,
                       const TExportOptions& options = {}) {
    TStringSink sink;
    TExportResult result = ExportToSink(source, kind, sink, options);
    out = sink.Str();
    return result;
}

// A shortcut for an export that must succeed: it expects Ok and returns the text.
std::string Exported(TExportKind kind, std::vector<TExportRow> rows) {
    TTestRowSource source(std::move(rows));
    std::string out;
    EXPECT_TRUE(Exported(kind, source, out).Ok);
    return out;
}

// Every line ends in CRLF, as in the XML export.
const std::string HTMLHead =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
    "<head>\r\n"
    "    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>\r\n"
    "    <title>Tablatures</title>\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "<table>\r\n";
const std::string HTMLTail = "</table>\r\n</body>\r\n</html>\r\n";

// One table row with a cell for each text. In HTML the year keeps its cell even when empty, unlike
// in Excel.
std::string HTMLRow(std::vector<std::string> cells) {
    std::string s = "    <tr>\r\n";
    for (const std::string& c : cells)
        s += "        <td>" + c + "</td>\r\n";
    return s + "    </tr>\r\n";
}

// An expected text cell: the id, then a body length of 8 + n covering row, column, a zero word and
// the length word, then the text bytes. For example, "Mu" gives a body of 10.
ByteBuilder& Label(ByteBuilder& b, uint16_t row, uint16_t column, std::string_view text) {
    auto n = static_cast<uint16_t>(text.size());
    return b.Word(0x0204).Word(8 + n).Word(row).Word(column).Word(0).Word(n).Bytes(text);
}

ByteBuilder& Integer(ByteBuilder& b, uint16_t row, uint16_t column, int32_t value) {
    // The body is 10 bytes: row, column, a zero word and one dword holding the value shifted up
    // two bits with 2 in the low bits. For example, 1998 is stored as 7994.
    return b.Word(0x027E).Word(10).Word(row).Word(column).Word(0).Dword((static_cast<uint32_t>(value) << 2) |
                                                                        2);
}

// Elements give music before words, although the row holds words before music. The missing year
// becomes an empty element, and <, > and & are escaped.
TEST(Export, XMLLayout) {
    EXPECT_EQ(Exported(TExportKind::XML, Fixture()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                                     "<tablatures>\r\n"
                                                     "    <tablature>\r\n"
                                                     "        <title>a&lt;b&amp;c</title>\r\n"
                                                     "        <artist>Me &gt; You</artist>\r\n"
                                                     "        <album>Caf\u00e9</album>\r\n"
                                                     "        <year>1998</year>\r\n"
                                                     "        <music>Composer</music>\r\n"
                                                     "        <words>Lyricist</words>\r\n"
                                                     "        <filename>/tabs/a.gp5</filename>\r\n"
                                                     "        <filesize>1234</filesize>\r\n"
                                                     "    </tablature>\r\n"
                                                     "    <tablature>\r\n"
                                                     "        <title>Second</title>\r\n"
                                                     "        <artist></artist>\r\n"
                                                     "        <album></album>\r\n"
                                                     "        <year></year>\r\n"
                                                     "        <music>Mu</music>\r\n"
                                                     "        <words></words>\r\n"
                                                     "        <filename>/tabs/b.gp4</filename>\r\n"
                                                     "        <filesize>0</filesize>\r\n"
                                                     "    </tablature>\r\n"
                                                     "</tablatures>\r\n");
    // An empty list still gives the declaration and an empty root element.
    EXPECT_EQ(Exported(TExportKind::XML, {}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<tablatures>\r\n</tablatures>\r\n");
}

TEST(Export, HTMLLayout) {
    EXPECT_EQ(Exported(TExportKind::HTML, Fixture()),
              HTMLHead +
                  HTMLRow({"a&lt;b&amp;c", "Me &gt; You", "Caf\u00e9", "1998", "Lyricist", "Composer",
                           "/tabs/a.gp5", "1234"}) +
                  HTMLRow({"Second", "", "", "", "", "Mu", "/tabs/b.gp4", "0"}) + HTMLTail);
    // The document type needs a row in every table, so an empty list shows one row of empty cells.
    EXPECT_EQ(Exported(TExportKind::HTML, {}), HTMLHead + HTMLRow(std::vector<std::string>(8)) + HTMLTail);
}

TEST(Export, ExcelLayoutInTheChosenCodePage) {
    ByteBuilder b;
    // The opening record with an 8-byte body. The cells follow row by row in column order, and a
    // closing record with an empty body ends the file.
    b.Word(0x0809).Word(8).Word(0).Word(0x10).Word(0).Word(0);
    // In the default code page é is one byte, so "Café" is a four-byte label.
    Label(Label(Label(b, 0, 0, "a<b&c"), 0, 1, "Me > You"), 0, 2, "Caf\xE9");
    Integer(b, 0, 3, 1998);
    Label(Label(Label(b, 0, 4, "Lyricist"), 0, 5, "Composer"), 0, 6, "/tabs/a.gp5");
    Integer(b, 0, 7, 1234);
    Label(Label(Label(b, 1, 0, "Second"), 1, 1, ""), 1, 2, "");
    // Empty texts still get a cell, but the missing year of this row gets none, so column 3 is
    // skipped.
    Label(Label(Label(b, 1, 4, ""), 1, 5, "Mu"), 1, 6, "/tabs/b.gp4");
    Integer(b, 1, 7, 0);
    b.Word(0x000A).Word(0);
    EXPECT_EQ(Exported(TExportKind::Excel, Fixture()), b.Str());
    // With no rows only the opening record (4 + 8 bytes) and the closing record (4 bytes) remain,
    // 16 bytes in all.
    EXPECT_EQ(Exported(TExportKind::Excel, {}).size(), 16u);

    // A named code page, and "System Default" following the interface language.
    for (bool named : {true, false}) {
        TTestRowSource cyrillic({{"\u0416\u0443\u043a", "\u00e9", "", 0, "", "", "", 0}});
        std::string out;
        // With an empty code page the interface language chooses it, so "ru" must give the same
        // Cyrillic bytes as naming CP1251.
        UseLanguage(named ? "en" : "ru");
        TExportResult result = Exported(
            TExportKind::Excel, cyrillic, out,
            {.CodePage = named ? "CP1251" : "", .Progress = {}, .Stop = nullptr, .CataloguePath = {}});
        // Restored before the assertion, so a failure cannot leave later tests running in Russian.
        UseLanguage("en");
        ASSERT_TRUE(result.Ok);
        // A length word of 3 followed by three single bytes shows that each Cyrillic letter became
        // one byte in the code page.
        EXPECT_NE(out.find(std::string("\x03\x00\xC6\xF3\xEA", 5)), std::string::npos);
        EXPECT_NE(out.find(std::string("\x01\x00?", 3)), std::string::npos) << "é lacks in CP1251";
    }
}

// With 450 rows, progress comes after 200 and 400 rows, and the percent is rounded. 20000/450 is
// 44.4, giving 44, and 40000/450 is 88.9, giving 89. No call comes for the final 450.
TEST(Export, ProgressEveryStepAndAStopLeavesACompleteFile) {
    std::vector<std::pair<int, int64_t>> steps;
    std::atomic<bool> stop = false;
    TExportOptions options;
    options.Progress = [&](int percent, int64_t processed, int64_t total) {
        EXPECT_EQ(total, 450);
        steps.emplace_back(percent, processed);
    };
    options.Stop = &stop;
    auto make = [](int64_t i) { return TExportRow{"t" + std::to_string(i), "", "", i, "", "", "", i}; };

    TTestRowSource all(450, make);
    std::string out;
    TExportResult result = Exported(TExportKind::XML, all, out, options);
    EXPECT_TRUE(result.Ok && !result.Stopped);
    EXPECT_EQ(result.Written, 450);
    EXPECT_EQ(steps, (std::vector<std::pair<int, int64_t>>{{44, 200}, {89, 400}}));

    // The flag is already set, so each kind stops at the first progress point, after 200 rows.
    // Each still ends with its closing markup or closing record.
    stop = true;
    struct Case {
        TExportKind kind;
        std::string tail;
    } cases[] = {{TExportKind::XML, "</tablature>\r\n</tablatures>\r\n"},
                 {TExportKind::HTML, "</tr>\r\n</table>\r\n</body>\r\n</html>\r\n"},
                 {TExportKind::Excel, std::string("\x0A\x00\x00\x00", 4)}};
    for (const Case& c : cases) {
        TTestRowSource source(450, make);
        result = Exported(c.kind, source, out, options);
        EXPECT_TRUE(result.Ok && result.Stopped) << static_cast<int>(c.kind);
        EXPECT_EQ(result.Written, 200);
        EXPECT_EQ(source.Delivered(), 200) << "nothing is read past the stop";
        EXPECT_TRUE(out.ends_with(c.tail)) << static_cast<int>(c.kind);
        EXPECT_NE(out.find("t199"), std::string::npos);
        EXPECT_EQ(out.find("t200"), std::string::npos);
    }
}

// Row numbers of an Excel file's cells, in file order, with its last record's id.
std::vector<uint16_t> ExcelRows(const std::string& bytes, uint16_t& lastId) {
    std::vector<uint16_t> rows;
    auto word = [&](size_t at) {
        return static_cast<uint16_t>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
    };
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4 + word(at + 2)) {
        lastId = word(at);
        if (lastId == 0x027E || lastId == 0x0204)
            rows.push_back(word(at + 4));
    }
    return rows;
}

// Exactly XLSMaxRows rows fit, with no message. One or 5000 rows more set RowLimitReached and give
// a message naming how many of how many were written. In every case the last row number is 65535,
// the top of a 16-bit field.
TEST(Export, ExcelStopsAtItsLastRow) {
    for (int64_t count : {XLSMaxRows, XLSMaxRows + 1, XLSMaxRows + 5000}) {
        // Only the file size differs between rows. The empty texts still get cells, and the empty
        // year gets none.
        TTestRowSource source(count, [](int64_t i) {
            TExportRow row;
            row.FileSize = i;
            return row;
        });
        std::string out;
        TExportResult result = Exported(TExportKind::Excel, source, out);
        bool over = count > XLSMaxRows;
        EXPECT_TRUE(result.Ok);
        EXPECT_EQ(result.RowLimitReached, over) << count;
        EXPECT_EQ(result.Written, XLSMaxRows);
        EXPECT_EQ(result.Message.empty(), !over);
        if (over) {
            EXPECT_NE(result.Message.find(std::to_string(XLSMaxRows) + " of " + std::to_string(count)),
                      std::string::npos)
                << result.Message;
        }
        uint16_t lastId = 0;
        std::vector<uint16_t> rows = ExcelRows(out, lastId);
        EXPECT_EQ(lastId, 0x000A);
        // Seven cells per row (no year), rows in order: no row number wrapped round to overwrite row 0.
        ASSERT_EQ(rows.size(), 7 * XLSMaxRows);
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
        EXPECT_EQ(rows.back(), 65535);
    }
}

TEST(Export, FailuresCarryTheirOwnMessage) {
    TTestRowSource rows(Fixture());
    // The sink built with 100 fails its write. The result carries only the system's text, with no
    // heading or path.
    TFailingSink full(100);
    TExportResult result = ExportToSink(rows, TExportKind::XML, full, {});
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message, "No space left on device");

    TTestRowSource broken(10, [](int64_t i) -> TExportRow {
        if (i == 3)
            throw EQuiravelError("database disk image is malformed");
        return {};
    });
    TStringSink sink;
    result = ExportToSink(broken, TExportKind::HTML, sink, {});
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message, "database disk image is malformed");

    TTestRowSource any(Fixture());
    // An unknown code page name makes the Excel export fail.
    result = ExportToSink(any, TExportKind::Excel, sink,
                          {.CodePage = "NO-SUCH", .Progress = {}, .Stop = nullptr, .CataloguePath = {}});
    EXPECT_FALSE(result.Ok);
}

TEST(Export, FileTargets) {
    TTempFolder folder;
    TTestRowSource rows(Fixture());
    // The 100000-byte old file is far longer than the export. Equal sizes afterwards show that the
    // old content does not linger past the new end.
    std::string target = folder.Write("old.xml", std::string(100000, 'x'));
    EXPECT_FALSE(IsReadOnlyTarget(target));
    // A file that does not exist does not count as read only.
    EXPECT_FALSE(IsReadOnlyTarget(folder.File("missing.xml")));
    TExportResult result = ExportCatalogue(rows, TExportKind::XML, target, {});
    EXPECT_TRUE(result.Ok) << result.Message;
    EXPECT_EQ(std::filesystem::file_size(target), Exported(TExportKind::XML, Fixture()).size())
        << "an old file is truncated";

    chmod(target.c_str(), 0444);
    EXPECT_TRUE(IsReadOnlyTarget(target));
    EXPECT_EQ(ReadOnlyTargetText("/x/t.htm"),
              "Cannot export database\n/x/t.htm\nFile is read only. Please select another file name.");

    TTestRowSource more(Fixture());
    // A missing folder gives the system's text alone. ExportFailureText puts the heading and the
    // path lines in front of it.
    result = ExportCatalogue(more, TExportKind::HTML, folder.File("no/such/folder.htm"), {});
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message, "No such file or directory");
    EXPECT_EQ(ExportFailureText("/x/t.htm", result.Message),
              "Cannot export database\n/x/t.htm\nNo such file or directory");
}

} // namespace
