#include "CliRunner.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// "--db" names a file, relative or not, never an SQLite URI or an in-memory database.
TEST(CatalogueTarget, ScanWritesTheFileNamed) {
    TTempDir dir;
    WriteFile(dir / "tabs/a.gp5", Gp5File("A"));
    for (const std::string db : {"file:x.db3?mode=memory", ":memory:", "FILE:y.db3"}) {
        const TRun r = RunCliProcess({"scan", "--db", db, "tabs"}, dir.Path);
        EXPECT_EQ(r.Exit, 0) << db << ": " << r.Err;
        EXPECT_EQ(Rows(dir / db, "SELECT title FROM tablatures"), (TRows{{"A"}})) << db;
    }
    // Taken as a path, this one names a file in a folder "file:" that does not exist.
    const TRun r = RunCliProcess({"scan", "--db", "file:" + dir / "z.db3?mode=memory", "tabs"}, dir.Path);
    EXPECT_EQ(r.Exit, 1);
    EXPECT_NE(r.Err.find("Cannot create database"), std::string::npos) << r.Err;
}

// Another program's database and a catalogue another program holds locked are refused, with a
// message that says so and the file unchanged; the reading commands say the same of the lock.
TEST(CatalogueTarget, ForeignAndLockedFilesAreRefused) {
    TTempDir dir;
    WriteFile(dir / "tabs/a.gp5", Gp5File("A"));
    const std::string foreign = dir / "foreign.db3", locked = dir / "locked.db3";
    ExecSql(foreign, "CREATE TABLE foo (x); INSERT INTO foo VALUES('kept');");
    MakeCatalogue(locked, 3, "'3'", "INSERT INTO tablatures(title) VALUES('Kept');");
    // Read before the lock is taken: closing any descriptor of the file would drop this process's
    // locks on it.
    const std::string foreignBytes = FileBytes(foreign), lockedBytes = FileBytes(locked);
    TSqlConnection holder;
    ASSERT_TRUE(holder.Open(locked, SQLITE_OPEN_READWRITE));
    ASSERT_TRUE(holder.Exec("BEGIN EXCLUSIVE;"));
    const std::string isLocked = ": The catalogue is locked by another program\n";
    const struct {
        std::vector<std::string> Args;
        std::string Err;
    } cases[] = {
        {{"scan", "--db", foreign, dir / "tabs"},
         foreign +
             ": The file is a database of another program (it holds tables that are not a catalogue's); "
             "it was left unchanged\n"},
        {{"scan", "--db", locked, dir / "tabs"}, locked + isLocked},
        {{"search", "--db", locked, "a"}, locked + isLocked},
        {{"info", "--db", locked}, locked + isLocked},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const TRun r = RunCliProcess(c.Args);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(r.Exit, 1) << c.Args[0];
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(r.Out, "");
    }
    ASSERT_TRUE(holder.Exec("ROLLBACK;"));
    EXPECT_TRUE(FileBytes(foreign) == foreignBytes) << "the foreign file changed";
    EXPECT_TRUE(FileBytes(locked) == lockedBytes) << "the locked file changed";
}

// Sizes whose sum passes the largest 64-bit integer are summed all the same.
TEST(CatalogueTarget, InfoSumsHugeSizes) {
    TTempDir dir;
    const std::string db = dir / "tabs.db3";
    MakeCatalogue(db, 3, "'3'",
                  "INSERT INTO tablatures(title, filename, filesize) VALUES"
                  "('A', '/t/a.gp5', 9000000000000000000), ('B', '/t/b.gp5', 9000000000000000000);");
    const TRun r = RunCliProcess({"info", "--db", db}, "", {{"LC_ALL", "C"}});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_NE(r.Out.find("\nGuitar Pro      2  17578125000000000.00  8789062500000000.00\n"),
              std::string::npos)
        << r.Out;
}

} // namespace
