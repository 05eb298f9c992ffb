/*
 * Tests RunQuery, which runs one SQL statement on a connection and returns a result set holding
 * each cell as text with a separate NULL flag. Cells are read back by row and column, and column
 * names are looked up without regard to case. FirstValue must tell a statement with no result
 * columns apart from a query that returned no rows. A large result must stay within a bound on
 * memory, and every failure must throw EDatabaseError with SQLite's own message. Each test opens
 * its own in-memory database, except the last, which reads a catalogue file through
 * TCatalogueConnection.
 */
#include "browse/ResultSet.h"

#include "catalogue/CatalogueConnection.h"
#include "catalogue/CatalogueStore.h"
#include "catalogue/Sqlite.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using namespace std::string_literals;

namespace {

// EXPECT_TRUE only records a failed open and the connection is still returned, so a test that
// depends on it fails at its first query.
TSqlConnection MemoryDb() {
    TSqlConnection db;
    EXPECT_TRUE(db.OpenInMemory(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX));
    return db;
}

// Text is a std::string rather than a C string so that expected values with embedded zero bytes
// compare in full.
struct TCellCase {
    const char* Expression;
    bool Null;
    std::string Text;
};

// Cells of every storage class, read back by position among their neighbours.
TEST(ResultSetTest, KeepsEveryValueOfEveryKind) {
    // NULL, the empty string and an empty blob all read back as "", so only IsNull tells them
    // apart. The smallest 64-bit integer and a blob with zero bytes check that values pass through
    // unchanged.
    const TCellCase cases[] = {
        {"NULL", true, ""},          {"''", false, ""},
        {"'plain'", false, "plain"}, {"'Motörhead ♫ 音楽 😀'", false, "Motörhead ♫ 音楽 😀"},
        {"42", false, "42"},         {"-9223372036854775808", false, "-9223372036854775808"},
        {"1.5", false, "1.5"},       {"x'00410042'", false, "\0A\0B"s},
        {"'it''s'", false, "it's"},  {"zeroblob(0)", false, ""},
    };
    // Comparing the element's address with the array start leaves out the comma before the first
    // expression only.
    std::string sql = "SELECT ";
    for (const TCellCase& c : cases)
        sql += std::string(&c == cases ? "" : ", ") + c.Expression;
    // A second row repeats the first backwards, so that offsets carry over from row to row.
    sql += " UNION ALL SELECT ";
    // The test `i-- > 0` counts from size - 1 down to 0 without unsigned wrap. With ten cases, i
    // runs from 9 to 0, and every expression except the last written (i == 0) is followed by a
    // comma.
    for (size_t i = std::size(cases); i-- > 0;)
        sql += std::string(cases[i].Expression) + (i ? ", " : "");

    TSqlConnection db = MemoryDb();
    const auto set = RunQuery(db, sql);
    ASSERT_EQ(set->ColumnCount(), static_cast<int>(std::size(cases)));
    ASSERT_EQ(set->RowCount(), 2u);
    const int last = set->ColumnCount() - 1;
    for (int c = 0; c <= last; ++c) {
        SCOPED_TRACE(cases[c].Expression);
        EXPECT_EQ(set->IsNull(0, c), cases[c].Null);
        EXPECT_EQ(set->Cell(0, c), cases[c].Text);
        // Row 1 holds the cases reversed, so case c sits in column last - c. For example, the NULL
        // of case 0 is in column 9.
        EXPECT_EQ(set->IsNull(1, last - c), cases[c].Null);
        EXPECT_EQ(set->Cell(1, last - c), cases[c].Text);
    }
}

// Names keep the spelling of their aliases. FindColumn returns the first case-blind match, so
// "filename" finds FileName at 1 before filename at 3. A prefix such as "titl" gives -1.
TEST(ResultSetTest, NamesColumnsAndFindsThemCaseBlind) {
    TSqlConnection db = MemoryDb();
    const auto set = RunQuery(db, "SELECT 1 AS title, 2 AS FileName, 3 AS filename, 4 AS 'Größe'");
    EXPECT_EQ(set->ColumnName(0), "title");
    EXPECT_EQ(set->ColumnName(3), "Größe");
    EXPECT_EQ(set->FindColumn("TITLE"), 0);
    EXPECT_EQ(set->FindColumn("filename"), 1);
    EXPECT_EQ(set->FindColumn("Größe"), 3);
    EXPECT_EQ(set->FindColumn("titl"), -1);
}

// FirstValue gives "" both for a NULL cell and for columns without rows. It gives std::nullopt
// only for a statement that has no result columns.
TEST(ResultSetTest, FirstValueTellsNoColumnsFromNoRows) {
    TSqlConnection db = MemoryDb();
    ASSERT_TRUE(db.Exec("CREATE TABLE t(a TEXT, b TEXT); CREATE TABLE e(a);"));
    EXPECT_EQ(RunQuery(db, "SELECT 'x', 'y'")->FirstValue(), "x");
    EXPECT_EQ(RunQuery(db, "SELECT NULL")->FirstValue(), "");
    EXPECT_EQ(RunQuery(db, "SELECT a, b FROM t")->FirstValue(), "");
    // A result with no rows still reports the columns it was declared with.
    EXPECT_EQ(RunQuery(db, "SELECT a, b FROM t")->ColumnCount(), 2);
    // A statement without result columns.
    EXPECT_EQ(RunQuery(db, "DELETE FROM e")->FirstValue(), std::nullopt);
}

// Many rows and large values cross the growth steps of every buffer.
TEST(ResultSetTest, KeepsManyRowsAndLargeValues) {
    TSqlConnection db = MemoryDb();
    // The recursive CTE yields i = 0..199999. Column 2 is NULL on every third row and ''
    // otherwise. Column 3 holds 3,000,000 'z' on rows 7, 50007, 100007 and 150007 and is NULL
    // elsewhere.
    const auto set =
        RunQuery(db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199999) "
                     "SELECT i, 'row ' || i, CASE WHEN i % 3 = 0 THEN NULL ELSE '' END, "
                     "CASE WHEN i % 50000 = 7 THEN printf('%.*c', 3000000, 'z') END FROM n");
    ASSERT_EQ(set->RowCount(), 200000u);
    // Rows 63, 64 and 65 sit on each side of 64. Row 50007 carries one of the long values.
    for (size_t row : {0u, 1u, 63u, 64u, 65u, 50007u, 123456u, 199999u}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(set->Cell(row, 0), std::to_string(row));
        EXPECT_EQ(set->Cell(row, 1), "row " + std::to_string(row));
        EXPECT_EQ(set->IsNull(row, 2), row % 3 == 0);
        EXPECT_EQ(set->Cell(row, 2), "");
        EXPECT_EQ(set->IsNull(row, 3), row % 50000 != 7);
        EXPECT_EQ(set->Cell(row, 3).size(), row % 50000 == 7 ? 3000000u : 0u);
    }
    // The values' own bytes (1,088,890 digits in 0..199999), then per row four 4-byte offsets and
    // four NULL bits: nothing per cell beyond that.
    const size_t text = 4 * 3000000 + 2 * 1088890 + 200000 * 4;
    // The bound is 12,000,000 + 2,177,780 + 800,000 = 14,977,780 bytes of values, plus 17 bytes
    // per row (3,400,000), plus 1024 bytes of slack.
    EXPECT_LE(set->MemoryBytes(), text + 200000 * (16 + 1) + 1024);
}

// Each message is compared exactly. The first three fail before any row is read; the last fails
// only after the first row has been stored.
TEST(ResultSetTest, FailuresCarrySqliteMessage) {
    const struct {
        const char* Sql;
        const char* Message;
    } cases[] = {
        {"SELEC 1", "near \"SELEC\": syntax error"},
        {"SELECT nosuch FROM sqlite_master", "no such column: nosuch"},
        {"", "empty statement"},
        // Fails while stepping, after rows have been read.
        {"SELECT 1 UNION ALL SELECT abs(-9223372036854775807 - 1)", "integer overflow"},
    };
    TSqlConnection db = MemoryDb();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        try {
            RunQuery(db, c.Sql);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }
    // A connection that was never opened throws as well, instead of returning an empty set.
    TSqlConnection closed;
    EXPECT_THROW(RunQuery(closed, "SELECT 1"), EDatabaseError);
}

TEST(ResultSetTest, ReadsTheCatalogueConnection) {
    // The process id keeps concurrent test runs from sharing a file, and the removal clears any
    // file left over from an earlier run.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("quiravel-resultset-" + std::to_string(getpid()) + ".db3"))
            .string();
    std::filesystem::remove(path);
    {
        // Both writers live in this block so that they are closed before the catalogue connection
        // opens the file.
        TCatalogueStore store;
        ASSERT_TRUE(store.CreateCatalogue(path));
        ASSERT_TRUE(store.WriteInfo(0, 0));
        ASSERT_TRUE(store.Commit());
        ASSERT_TRUE(store.CloseCatalogue());
        TSqlConnection db;
        ASSERT_TRUE(db.Open(path, SQLITE_OPEN_READWRITE));
        ASSERT_TRUE(db.Exec("INSERT INTO tablatures(title, artist) VALUES('Song', NULL);"));
    }
    TCatalogueConnection catalogue;
    catalogue.Open(path);
    const auto set = RunQuery(catalogue, "SELECT title, artist FROM tablatures");
    ASSERT_EQ(set->RowCount(), 1u);
    EXPECT_EQ(set->Cell(0, 0), "Song");
    EXPECT_TRUE(set->IsNull(0, 1));
    EXPECT_THROW(RunQuery(catalogue, "SELECT * FROM nosuch"), EDatabaseError);
    ASSERT_TRUE(catalogue.Close());
    std::filesystem::remove(path);
    // Once closed, the catalogue connection throws rather than reopening the file.
    EXPECT_THROW(RunQuery(catalogue, "SELECT 1"), EDatabaseError);
}

} // namespace
