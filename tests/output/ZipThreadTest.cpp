/*
 * Tests RunZipJob and TZipThread, which add tablature files to an open TZipArchive for a job given
 * as explicit paths or as catalogue queries. Each test runs one or more jobs into the fixture's
 * freshly created archive and checks the counts and progress calls that come back. Closed() must
 * come last, since it closes the archive, checks it with an unzip test and returns the entry names
 * in the order they were added.
 */
#include "output/ZipThread.h"

#include <tuple>
#include <utility>

#include "ZipTestSupport.h"
#include "catalogue/CatalogueConnection.h"
#include "catalogue/CatalogueStore.h"
#include "readers/TabRead.h"

namespace {

using TCalls = std::vector<std::pair<int, int>>;

// Three tablatures in two folders, and a flat archive to put them in.
struct ZipRun : ::testing::Test {
    void SetUp() override {
        for (const auto& [name, text] :
             {std::pair{"a/one.gp5", "1"}, {"a/two.gp4", "22"}, {"b/three.tg", "333"}})
            MakeFile(Dir / name, text);
        // Flat archive: each entry takes the file's base name alone, so the expected names carry
        // no folder.
        Archive.SetPreserveDirs(false);
        ASSERT_TRUE(Archive.Create(Out));
    }
    // Closes the archive, so it can only be called once per test, after every run; a failed close
    // is reported with the archive's last error.
    std::vector<std::string> Closed() {
        EXPECT_TRUE(Archive.Close()) << Archive.LastError();
        EXPECT_TRUE(UnzipTestPasses(Out));
        return EntryNames(ReadZip(Out));
    }
    TZipScratch Dir;
    std::string Out = Dir / "out.zip";
    TZipArchive Archive;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(ZipRun, ListsAddTheirFilesAndCountMissingOnes) {
    std::atomic<bool> stop{false};
    TCalls calls;
    TZipProgress progress = [&](int done, int total) { calls.emplace_back(done, total); };
    // Selected mode over three paths, the middle one never created: progress fires for every path,
    // missing ones included, so total is 3 while Added is 2.
    TZipJob job{
        TZipMode::Selected, {Dir / "a/one.gp5", Dir / "gone.gp5", Dir / "b/three.tg"}, nullptr, {}, {}};
    TZipRunResult r = RunZipJob(Archive, job, stop, progress);
    EXPECT_FALSE(r.Failed || r.Stopped);
    EXPECT_EQ(r.Added, 2);
    EXPECT_EQ(r.Missing, 1);
    EXPECT_EQ(calls, (TCalls{{1, 3}, {2, 3}, {3, 3}}));

    // The current row alone, without progress.
    calls.clear();
    // Current mode takes only the first path, two.gp4; three.tg is not touched again.
    job = TZipJob{TZipMode::Current, {Dir / "a/two.gp4", Dir / "b/three.tg"}, nullptr, {}, {}};
    r = RunZipJob(Archive, job, stop, progress);
    EXPECT_EQ(r.Added, 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Closed(), (Names{"one.gp5", "three.tg", "two.gp4"}));
}

TEST_F(ZipRun, AStopBeforeAFileKeepsTheEntriesAddedSoFar) {
    // The callback needs the thread it belongs to, which does not exist yet when the lambda is
    // built, so it reaches it through this pointer, filled in before Start.
    TZipThread* self = nullptr;
    TZipJob job{
        TZipMode::Selected, {Dir / "a/one.gp5", Dir / "a/two.gp4", Dir / "b/three.tg"}, nullptr, {}, {}};
    TZipThread thread(Archive, job, [&](int done, int) {
        // A stop asked for during the second file's progress call keeps the third file out and
        // leaves Done at 2.
        if (done == 2)
            self->RequestStop();
    });
    self = &thread;
    thread.Start();
    thread.Wait();
    ASSERT_TRUE(thread.Finished());
    EXPECT_TRUE(thread.Result().Stopped);
    EXPECT_EQ(thread.Result().Done, 2);
    EXPECT_EQ(Closed(), (Names{"one.gp5", "two.gp4"}));
}

TEST_F(ZipRun, AFileThatCannotBeReadEndsTheRunAndKeepsTheEntriesBefore) {
    // A regular file whose first read fails with an I/O error, whoever runs the test.
    const std::string unreadable = "/proc/self/mem";
    std::atomic<bool> stop{false};
    TZipJob job{TZipMode::Selected, {Dir / "a/one.gp5", unreadable, Dir / "b/three.tg"}, nullptr, {}, {}};
    const TZipRunResult r = RunZipJob(Archive, job, stop, {});
    EXPECT_TRUE(r.Failed);
    EXPECT_NE(r.Error.find(unreadable), std::string::npos) << r.Error;
    // Only one.gp5 came before the failing path; three.tg after it is never reached, yet the
    // archive still closes into a valid Zip.
    EXPECT_EQ(r.Done, 1);
    EXPECT_EQ(Closed(), Names{"one.gp5"});
}

TEST_F(ZipRun, QueriesRunOnTheirOwnStatement) {
    const std::string catalogue = Dir / "tabs.db3";
    {
        TCatalogueStore store;
        ASSERT_TRUE(store.CreateCatalogue(catalogue));
        ASSERT_TRUE(store.BeginTablatures());
        for (const auto& [title, artist, file] : {std::tuple{"One", "A", "a/one.gp5"},
                                                  {"Two", "A", "a/two.gp4"},
                                                  {"Three", "B", "b/three.tg"},
                                                  {"Lost", "B", "b/lost.gp3"}}) {
            TabInfo info;
            ClearTabInfo(info);
            CopyToField(info.Title, TabTextSize, title);
            CopyToField(info.Artist, TabTextSize, artist);
            CopyToField(info.FileName, TabPathSize, Dir / file);
            ASSERT_TRUE(store.AddTablature(info));
        }
        ASSERT_TRUE(store.EndTablatures());
        ASSERT_TRUE(store.WriteInfo(0, 0));
        ASSERT_TRUE(store.CloseCatalogue());
    }
    TCatalogueConnection db;
    db.Open(catalogue);
    std::atomic<bool> stop{false};
    TCalls calls;
    TZipProgress progress = [&](int done, int total) { calls.emplace_back(done, total); };

    // Artist A matches One and Two; descending title order adds two.gp4 before one.gp5.
    TZipJob job{
        TZipMode::Displayed, {}, &db, "SELECT * FROM tablatures WHERE artist='A' ORDER BY title DESC;", {}};
    TZipRunResult r = RunZipJob(Archive, job, stop, progress);
    EXPECT_EQ(r.Added, 2);
    EXPECT_EQ(calls, (TCalls{{1, 2}, {2, 2}}));
    // The total from a count of the unsorted rows; the files still come in the query's order.
    job.UnsortedSql = "SELECT * FROM tablatures WHERE artist='A' ; \n";
    calls.clear();
    r = RunZipJob(Archive, job, stop, progress);
    EXPECT_EQ(r.Total, 2);
    // The run before already added both files, so this run counts them as duplicates.
    EXPECT_EQ(r.Duplicates, 2);
    EXPECT_EQ(calls, (TCalls{{1, 2}, {2, 2}}));
    // All mode drops the query's filter: of the four rows, three.tg is new, two are duplicates and
    // lost.gp3 is missing.
    job.Mode = TZipMode::All;
    r = RunZipJob(Archive, job, stop, {});
    EXPECT_EQ(r.Total, 4);
    EXPECT_EQ(r.Added, 1);
    EXPECT_EQ(r.Duplicates, 2);
    EXPECT_EQ(r.Missing, 1);

    // A query without the file name column, one that writes and one that does not parse: each must
    // fail with a message.
    for (const char* sql : {"SELECT title FROM tablatures;", "DELETE FROM tablatures RETURNING filename;",
                            "SELECT nonsense FROM"}) {
        job = TZipJob{TZipMode::Displayed, {}, &db, sql, {}};
        r = RunZipJob(Archive, job, stop, {});
        EXPECT_TRUE(r.Failed) << sql;
        EXPECT_FALSE(r.Error.empty()) << sql;
    }
    TSqlStatement count = db.Prepare("SELECT COUNT(*) FROM tablatures;");
    ASSERT_TRUE(db.Step(count));
    EXPECT_EQ(count.ColumnInt64(0), 4) << "the user's query is never allowed to write";
    EXPECT_EQ(Closed(), (Names{"two.gp4", "one.gp5", "three.tg"}));
}
