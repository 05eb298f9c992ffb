/*
 * Tests how a scan treats the database file it is given. Catalogues, empty files, missing files
 * and plain text are accepted. Another program's database and a locked file are refused with fixed
 * messages, quickly and without any change to the file's bytes. A second test checks that the
 * scan's own inserts fire none of the triggers stored in the file. The checks go through
 * ScanRefusal directly and through a full TScanThread run, which waits on its own.
 */
#include "catalogue/CatalogueFile.h"
#include "OldCatalogues.h"
#include "catalogue/ScanThread.h"
#include "readers/TabFormats.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace {

// The refusal texts are compared exactly; a full scan prefixes them with the file path and ": ".
const std::string Locked = "The catalogue is locked by another program";
const std::string Foreign = "The file is a database of another program (it holds tables that are not a "
                            "catalogue's); it was left unchanged";

// Starts a scan of one folder into db, blocks until its thread ends, and returns its failure text,
// which is empty on success.
std::string ScanFailure(const std::string& folder, const std::string& db) {
    TScanThread scan({folder}, ttAll, db, nullptr);
    scan.Start();
    scan.WaitFor();
    return scan.Failure();
}

// A scan refuses another program's database and a locked file, and writes nothing to either;
// whatever else it may write into.
TEST(CatalogueFile, AScanRefusesForeignAndLockedFilesUntouched) {
    TTempDir dir;
    MakeCatalogue(dir / "catalogue.db3", 3, "'3'");
    // A trigger, a view and the statistics table that ANALYZE creates still leave a file accepted
    // as a catalogue. An extra ordinary or virtual table makes it foreign.
    MakeCatalogue(dir / "planted.db3", 2, "'2'",
                  "CREATE TRIGGER wipe AFTER INSERT ON dbinfo BEGIN DELETE FROM tablatures; END;"
                  "CREATE VIEW extra AS SELECT 1; ANALYZE;");
    ExecSql(dir / "foreign.db3", "CREATE TABLE foo (x); INSERT INTO foo VALUES(1);");
    MakeCatalogue(dir / "more.db3", 3, "'3'", "CREATE TABLE Notes (x);");
    ExecSql(dir / "virtual.db3", "CREATE VIRTUAL TABLE words USING fts5(x);");
    WriteFile(dir / "empty.db3", "");
    WriteFile(dir / "text.db3", "Plain text, long enough to look like it could hold a header of sorts.\n");
    MakeCatalogue(dir / "exclusive.db3", 3, "'3'");
    MakeCatalogue(dir / "writing.db3", 3, "'3'");
    // Read before the locks are taken: closing a descriptor of a file drops the process's locks.
    std::map<std::string, std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path))
        before[entry.path().filename()] = FileBytes(entry.path());
    // BEGIN EXCLUSIVE and BEGIN IMMEDIATE take two different write locks, and each must be refused
    // as Locked.
    TSqlConnection exclusive, writing;
    ASSERT_TRUE(exclusive.Open(dir / "exclusive.db3", SQLITE_OPEN_READWRITE));
    ASSERT_TRUE(exclusive.Exec("BEGIN EXCLUSIVE;"));
    ASSERT_TRUE(writing.Open(dir / "writing.db3", SQLITE_OPEN_READWRITE));
    ASSERT_TRUE(writing.Exec("BEGIN IMMEDIATE;"));
    const std::pair<const char*, std::string> cases[] = {
        {"catalogue.db3", ""},     {"planted.db3", ""},      {"empty.db3", ""},     {"text.db3", ""},
        {"missing.db3", ""},       {"foreign.db3", Foreign}, {"more.db3", Foreign}, {"virtual.db3", Foreign},
        {"exclusive.db3", Locked}, {"writing.db3", Locked},
    };
    for (const auto& [name, refusal] : cases) {
        // Every check, including the locked ones, must finish within one second instead of waiting
        // for the lock.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ScanRefusal(dir / name, 50), refusal) << name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << name;
    }
    // The scan itself, with its own wait.
    WriteFile(dir / "tabs/a.gp5", Gp5File("A"));
    // The full scan reports the path of the refused file in front of the refusal text.
    for (const auto& [name, refusal] : {std::pair{"foreign.db3", Foreign}, {"exclusive.db3", Locked}})
        EXPECT_EQ(ScanFailure(dir / "tabs", dir / name), dir / name + ": " + refusal);
    EXPECT_TRUE(exclusive.Exec("ROLLBACK;"));
    EXPECT_TRUE(writing.Exec("ROLLBACK;"));
    // Compared after the rollbacks, so the locks no longer stand in the way of reading. Every file
    // kept its exact bytes, and the missing file was not created.
    for (const auto& [name, bytes] : before)
        EXPECT_TRUE(FileBytes(dir / name) == bytes) << name << ": the file changed";
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.db3"));
    // Once the lock is gone, the same file is scanned without failure. This runs last because the
    // scan writes into the file.
    EXPECT_EQ(ScanFailure(dir / "tabs", dir / "exclusive.db3"), "");
}

// A scan runs no trigger of the file: the one planted here would empty the new rows as the scan
// records its update.
TEST(CatalogueFile, AScanRunsNoPlantedTrigger) {
    // If either trigger ran, the titles would be emptied or a 'planted' directory row would
    // appear. Only the scan's own rows may be left.
    TTempDir dir;
    const std::string db = dir / "tabs.db3";
    MakeCatalogue(db, 3, "'3'",
                  "CREATE TRIGGER wipe AFTER INSERT ON dbinfo BEGIN DELETE FROM tablatures; END;"
                  "CREATE TRIGGER mark AFTER INSERT ON tablatures BEGIN "
                  "INSERT INTO directories(directory) VALUES('planted'); END;");
    WriteFile(dir / "tabs/a.gp5", Gp5File("A"));
    EXPECT_EQ(ScanFailure(dir / "tabs", db), "");
    EXPECT_EQ(Rows(db, "SELECT title FROM tablatures"), (TRows{{"A"}}));
    EXPECT_EQ(Rows(db, "SELECT directory FROM directories"), (TRows{{dir / "tabs"}}));
}

} // namespace
