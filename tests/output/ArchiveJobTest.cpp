// The archiving run as both front ends run it: the catalogue refused as target, an existing file
// added to or replaced, and the archive closed, or dropped when a failed run stored nothing.
#include "output/ArchiveJob.h"

#include "ZipTestSupport.h"

#include <algorithm>

namespace {

using Names = std::vector<std::string>;

struct ArchiveJob : ::testing::Test {
    void SetUp() override {
        MakeFile(Dir / "a/one.gp5", "1");
        MakeFile(Dir / "b/two.gp4", "22");
        MakeFile(Catalogue, "SQLite format 3 and the user's rows");
    }
    // Runs a list of files into the archive at Out and ends it.
    TArchiveOutcome Archive(const TArchiveOpening& how, const Names& files) {
        TArchiveJob job({Out, Catalogue});
        std::string error;
        EXPECT_TRUE(job.Open(how, error)) << error;
        const std::atomic<bool> stop{false};
        return job.Finish(RunZipJob(job.Archive(), {TZipMode::Selected, files, nullptr, {}, {}}, stop, {}));
    }
    TZipScratch Dir;
    std::string Out = Dir / "out.zip";
    std::string Catalogue = Dir / "tabs.db3";
};

TEST_F(ArchiveJob, RefusesTheCatalogueByAnyName) {
    fs::create_symlink(Catalogue, Dir / "link.zip");
    const struct {
        std::string Target;
        TTargetRefusal::TReason Reason;
    } cases[] = {
        {Catalogue, TTargetRefusal::Catalogue},
        {Dir / "link.zip", TTargetRefusal::Catalogue},
        {Dir / "./tabs.db3", TTargetRefusal::Catalogue},
        {Out, TTargetRefusal::None},
    };
    for (const auto& c : cases) {
        const TTargetRefusal refusal = TArchiveJob({c.Target, Catalogue}).Refusal();
        EXPECT_EQ(refusal.Reason, c.Reason) << c.Target;
        EXPECT_EQ(refusal.Text, c.Reason == TTargetRefusal::None ? "" : CatalogueTargetText(c.Target));
    }
}

TEST_F(ArchiveJob, AnExistingArchiveIsAddedToOrReplaced) {
    ASSERT_TRUE(Archive({.Replace = true, .PreserveDirs = false}, {Dir / "a/one.gp5"}).Closed);
    const TArchiveOutcome added = Archive({.Replace = false, .PreserveDirs = false}, {Dir / "b/two.gp4"});
    EXPECT_TRUE(added.Closed && !added.Abandoned);
    EXPECT_EQ(added.Summary(), ZipRunSummary(added.Run));
    Names names = EntryNames(ReadZip(Out));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"one.gp5", "two.gp4"}));
    ASSERT_TRUE(Archive({.Replace = true, .PreserveDirs = false}, {Dir / "b/two.gp4"}).Closed);
    EXPECT_EQ(EntryNames(ReadZip(Out)), Names{"two.gp4"});
}

// Adding to a file that is no Zip archive is refused and leaves it; replacing it is not.
TEST_F(ArchiveJob, AddingToAnotherKindOfFileIsRefused) {
    MakeFile(Out, "not an archive");
    TArchiveJob job({Out, Catalogue});
    std::string error;
    EXPECT_FALSE(job.Open({.Replace = false, .PreserveDirs = true}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(Out), "not an archive");
    EXPECT_TRUE(Archive({.Replace = true, .PreserveDirs = false}, {Dir / "a/one.gp5"}).Closed);
    EXPECT_EQ(EntryNames(ReadZip(Out)), Names{"one.gp5"});
}

// A run that fails before storing anything keeps the earlier archive as it was, even when asked to
// replace it; one that stored files keeps them.
TEST_F(ArchiveJob, AFailedRunDropsTheArchiveOnlyWhenItStoredNothing) {
    const std::string unreadable = "/proc/self/mem";
    ASSERT_TRUE(Archive({.Replace = true, .PreserveDirs = false}, {Dir / "a/one.gp5"}).Closed);
    const std::string earlier = ReadFile(Out);
    const TArchiveOutcome nothing = Archive({.Replace = true, .PreserveDirs = false}, {unreadable});
    EXPECT_TRUE(nothing.Abandoned && nothing.Run.Failed);
    EXPECT_FALSE(nothing.Closed);
    EXPECT_EQ(ReadFile(Out), earlier);

    const TArchiveOutcome some =
        Archive({.Replace = true, .PreserveDirs = false}, {Dir / "b/two.gp4", unreadable});
    EXPECT_FALSE(some.Abandoned);
    EXPECT_TRUE(some.Closed && some.Run.Failed);
    EXPECT_EQ(EntryNames(ReadZip(Out)), Names{"two.gp4"});
}

} // namespace
