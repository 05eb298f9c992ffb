/*
 * Checks the catalogue statistics readers against small catalogues built in temporary folders.
 * ReadStatistics gives one row per tablature family, ordered by file count and then by name, and
 * ends with a total row. The info lookups, the error count and the error list read the dbinfo and
 * errors tables. FileSizeText formats a byte count. Each test builds its catalogue with
 * MakeCatalogue before opening a TCatalogueConnection on it, because the readers query an open
 * connection.
 */
#include "catalogue/Statistics.h"
#include "OldCatalogues.h"
#include "readers/TabFormats.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <regex>

namespace {

// Builds one INSERT for a tablatures row with a placeholder title; only the extension of the file
// name and the size matter to the statistics.
std::string Tab(const std::string& file, int size) {
    return "INSERT INTO tablatures(title, filename, filesize) VALUES('x', '" + file + "', " +
           std::to_string(size) + ");";
}

TEST(Statistics, FamiliesMostFilesFirstThenTheTotal) {
    TTempDir dir;
    const std::string db = dir / "tabs.db3";
    // The .gp family gets four files: 1024 + 2048 + 3072 + 100 = 6244 bytes, which is 6.10 KB, and
    // 1.52 KB each. The .tg family gets 1024 bytes over two files and .ptb gets 512 bytes. The
    // .gpz file is in no family, so it adds only to the total: 7781 bytes over 8 files gives 7.6
    // KB and 0.95 KB.
    MakeCatalogue(db, 3, "'3'",
                  Tab("/t/a.gp5", 1024) + Tab("/t/B.GP4", 2048) + Tab("/t/c.gpx", 3072) +
                      Tab("/t/d.PTB", 512) + Tab("/t/e.tg", 1000) + Tab("/t/f.Tg", 24) + Tab("/t/g.gp", 100) +
                      Tab("/t/h.gpz", 1));
    TCatalogueConnection connection;
    connection.Open(db);
    struct TExpected {
        const char* Type;
        int64_t Count;
        std::optional<double> Total, Average;
    };
    // A family with no files keeps its row, with a count of zero and no size figures at all rather
    // than zeros.
    const TExpected expected[] = {
        {"Guitar Pro", 4, 6.1, 1.52}, {"TuxGuitar", 2, 1.0, 0.5}, {"Power Tab", 1, 0.5, 0.5},
        {"TablEdit", 0, {}, {}},      {"Total", 8, 7.6, 0.95},
    };
    const std::vector<TStatRow> rows = ReadStatistics(connection);
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].Type);
        EXPECT_EQ(rows[i].Type, expected[i].Type);
        EXPECT_EQ(rows[i].Count, expected[i].Count);
        EXPECT_EQ(rows[i].TotalKb, expected[i].Total);
        EXPECT_EQ(rows[i].AverageKb, expected[i].Average);
    }
}

// Each family of the table has its row, counting every one of its extensions in any case.
TEST(Statistics, EveryFamilyCountsEachOfItsExtensions) {
    TTempDir dir;
    const std::string db = dir / "tabs.db3";
    // The .gpz file belongs to no family, so it starts the total at 1 without adding to any
    // family's count.
    std::string rows = Tab("/t/other.gpz", 1);
    std::map<std::string, int64_t> expected;
    int64_t total = 1;
    for (size_t i = 0; i < std::size(TabFamilies); ++i) {
        // A count of its own for each family: i + 1 files of each extension.
        for (const std::string_view ext : FamilyExtensions(TabFamilies[i]))
            for (size_t n = 0; n <= i; ++n) {
                std::string upper(ext);
                for (char& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                // Odd-numbered copies get the upper-case extension, so each family is read in both
                // cases. The number prefix keeps the names distinct; for example the family at i =
                // 1 gets "/t/0.ext" and "/t/1.EXT".
                rows += Tab("/t/" + std::to_string(n) + (n % 2 ? upper : std::string(ext)), 1);
                ++expected[std::string(TabFamilies[i].Name)];
                ++total;
            }
    }
    MakeCatalogue(db, 3, "'3'", rows);
    TCatalogueConnection connection;
    connection.Open(db);
    const std::vector<TStatRow> read = ReadStatistics(connection);
    ASSERT_EQ(read.size(), std::size(TabFamilies) + 1);
    // Every row but the last is a family; erasing each one found leaves the map empty only if each
    // expected family had its row.
    for (size_t i = 0; i + 1 < read.size(); ++i) {
        EXPECT_EQ(read[i].Count, expected[read[i].Type]) << read[i].Type;
        expected.erase(read[i].Type);
    }
    EXPECT_TRUE(expected.empty());
    EXPECT_EQ(read.back().Type, "Total");
    EXPECT_EQ(read.back().Count, total);
}

// Families with as many files come by name, whatever the order of the family table.
TEST(Statistics, EqualCountsComeByName) {
    TTempDir dir;
    const std::string db = dir / "tabs.db3";
    MakeCatalogue(db, 3, "'3'", Tab("/t/a.tg", 1) + Tab("/t/b.ptb", 1));
    TCatalogueConnection connection;
    connection.Open(db);
    std::vector<std::string> types;
    for (const TStatRow& row : ReadStatistics(connection))
        types.push_back(row.Type);
    // The one-file .ptb and .tg families tie and come by name, and so do the two empty families
    // after them; the total row stays last.
    EXPECT_EQ(types, (std::vector<std::string>{"Power Tab", "TuxGuitar", "Guitar Pro", "TablEdit", "Total"}));
}

TEST(Statistics, InfoLookupsAndTheErrorList) {
    TTempDir dir;
    const std::string db = dir / "tabs.db3";
    MakeCatalogue(db, 3, "'3'",
                  "INSERT INTO errors(filename, error) VALUES('/t/a|b.gp5', 'Cannot read BYTE'), "
                  "('/t/c.ptb', 'Unknown | format');");
    TCatalogueConnection connection;
    connection.Open(db);
    // With no update date or time stored, the text is two empty parts joined by their space.
    EXPECT_EQ(LastUpdateText(connection), " ");
    // A key holding a quote reads as a missing key and gives an empty string.
    EXPECT_EQ(DbInfoValue(connection, "o'clock"), "");
    // Spaces around a stored number are accepted, while text or NULL give a count of 0.
    const std::pair<const char*, int> counts[] = {{"'3'", 3}, {"' 12 '", 12}, {"'many'", 0}, {"NULL", 0}};
    for (const auto& [value, count] : counts) {
        ExecSql(db, "DELETE FROM dbinfo WHERE iKey = 'err_count';"
                    "INSERT INTO dbinfo VALUES('err_count', " +
                        std::string(value) + ");");
        EXPECT_EQ(ErrorCountOf(connection), count) << value;
    }
    ExecSql(db, "INSERT INTO dbinfo VALUES('upd_date', '05/03/2010'), ('upd_time', '14:07:36');");
    EXPECT_EQ(LastUpdateText(connection), "05/03/2010 14:07:36");
    EXPECT_EQ(DbInfoValue(connection, "db_ver"), "3");

    const std::vector<TErrorEntry> errors = ReadErrorList(connection);
    ASSERT_EQ(errors.size(), 2u);
    // Pipe characters in file names and messages come back exactly as stored.
    EXPECT_EQ(errors[0].FileName, "/t/a|b.gp5");
    EXPECT_EQ(errors[0].Error, "Cannot read BYTE");
    EXPECT_EQ(errors[1].Error, "Unknown | format");
}

// The decimal separator follows the locale, hence [.,] in the pattern. 1572864 bytes is 1.5 ×
// 1048576, and 5368709120 bytes, beyond 32 bits, is 5120 MB.
TEST(Statistics, FileSizeShowsMegabytesAndBytes) {
    EXPECT_TRUE(std::regex_match(FileSizeText(1572864), std::regex("1[.,]50 MB \\(1572864 B\\)")))
        << FileSizeText(1572864);
    EXPECT_TRUE(std::regex_match(FileSizeText(5368709120), std::regex("5120[.,]00 MB \\(5368709120 B\\)")))
        << FileSizeText(5368709120);
}

} // namespace
