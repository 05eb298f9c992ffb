// The export as both front ends run it: the refused targets, the rows of the list query, and the
// texts of the outcome.
#include "output/ExportJob.h"
#include "../catalogue/OldCatalogues.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A catalogue of three rows, open for reading, in a folder of its own.
class ExportJobTest : public ::testing::Test {
protected:
    // Titles go in as Beta, alpha, Gamma, so the sorted export can show that titles are not
    // ordered by byte value: in plain byte order 'B' comes before 'a'.
    ExportJobTest() {
        MakeCatalogue(Catalogue, 3, "3",
                      "INSERT INTO tablatures(title, artist, filename) VALUES('Beta', 'Abba', '/a/1.gp5'),"
                      "('alpha', 'Zed', '/a/2.gp4'), ('Gamma', 'Zed', '/a/3.ptb');");
        Db.Open(Catalogue);
    }

    // Builds a request for the whole catalogue, sorted on title alone, with the given kind and
    // target. The kind may be empty, as the run test shows. The fourth field is left empty in
    // every test here.
    TExportRequest Request(std::optional<TExportKind> kind, const std::string& target) const {
        BrowseInput all;
        all.SortColumns = {{"title", false}};
        return {kind, target, Catalogue, "", SongsBrowseQuery(all)};
    }

    // Binary mode keeps the bytes exactly as they are, so the catalogue can be compared byte for
    // byte before and after.
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TTempDir Dir;
    // Declared after Dir so that Dir is built first. The path made from it is then valid when this
    // member is initialised.
    const std::string Catalogue = Dir / "tabs.db3";
    TCatalogueConnection Db;
};

// Four targets: an existing file only its owner may read, the catalogue itself, a symlink to the
// catalogue, and a new file. The symlink is refused for the file it names, not for its path. The
// new file gets no reason and an empty text.
TEST_F(ExportJobTest, RefusesReadOnlyTargetsAndTheCatalogue) {
    const std::string readOnly = Dir / "kept.xml";
    std::ofstream(readOnly) << "kept";
    // Read permission alone makes this existing file count as read only.
    fs::permissions(readOnly, fs::perms::owner_read);
    fs::create_symlink(Catalogue, Dir / "link.db3");
    const struct {
        std::string Target;
        TTargetRefusal::TReason Reason;
        std::string Text;
    } cases[] = {
        {readOnly, TTargetRefusal::ReadOnly, ReadOnlyTargetText(readOnly)},
        {Catalogue, TTargetRefusal::Catalogue, CatalogueTargetText(Catalogue)},
        {Dir / "link.db3", TTargetRefusal::Catalogue, CatalogueTargetText(Dir / "link.db3")},
        {Dir / "new.xml", TTargetRefusal::None, ""},
    };
    for (const auto& c : cases) {
        const TTargetRefusal refusal = TExportJob(Request(TExportKind::XML, c.Target)).Refusal();
        EXPECT_EQ(refusal.Reason, c.Reason) << c.Target;
        EXPECT_EQ(refusal.Text, c.Text) << c.Target;
    }
}

// A front end that skips Refusal still never writes over the catalogue.
TEST_F(ExportJobTest, TheRunRefusesTheCatalogueForEveryKind) {
    // Taken once, before any kind runs, so every pass must leave the catalogue exactly as it was.
    const std::string before = Bytes(Catalogue);
    // The last case has no kind at all, and the run still refuses the catalogue with the same
    // text.
    for (const std::optional<TExportKind> kind :
         {std::optional(TExportKind::Excel), std::optional(TExportKind::XML),
          std::optional(TExportKind::HTML), std::optional<TExportKind>()}) {
        TExportJob job(Request(kind, Catalogue));
        std::string error;
        // The rows must be opened on the connection before Run. A failure here leaves its text in
        // error.
        ASSERT_TRUE(job.OpenRows(Db, error)) << error;
        const TExportOutcome outcome = job.Run({});
        EXPECT_FALSE(outcome.Ok);
        EXPECT_EQ(outcome.Error, CatalogueTargetText(Catalogue));
        EXPECT_EQ(Bytes(Catalogue), before);
    }
}

TEST_F(ExportJobTest, WritesTheListAndSaysHowMany) {
    const std::string target = Dir / "out.xml";
    TExportJob job(Request(TExportKind::XML, target));
    std::string error;
    ASSERT_TRUE(job.OpenRows(Db, error)) << error;
    const TExportOutcome outcome = job.Run({});
    ASSERT_TRUE(outcome.Ok) << outcome.Error;
    EXPECT_EQ(outcome.Written, 3);
    EXPECT_EQ(outcome.Summary(), "3 tablatures exported.");
    EXPECT_EQ(outcome.Notice, "");
    const std::string xml = Bytes(target);
    // alpha before Beta confirms the title order found above.
    EXPECT_LT(xml.find("alpha"), xml.find("Beta"));
    EXPECT_LT(xml.find("Beta"), xml.find("Gamma"));
}

TEST_F(ExportJobTest, FailuresCarryTheirWholeText) {
    // A query that cannot be prepared, and a target in a folder that does not exist.
    TExportRequest bad = Request(TExportKind::XML, Dir / "out.xml");
    bad.List.Sql = "SELECT nothing FROM nowhere";
    std::string error;
    EXPECT_FALSE(TExportJob(bad).OpenRows(Db, error));
    // rfind from position 0 can only match at the start. This checks that the text begins with the
    // heading and the target, each on its own line, whatever reason follows.
    EXPECT_EQ(error.rfind("Cannot export database\n" + (Dir / "out.xml") + "\n", 0), 0u) << error;

    const std::string missing = Dir / "no/such/out.xml";
    TExportJob job(Request(TExportKind::XML, missing));
    ASSERT_TRUE(job.OpenRows(Db, error)) << error;
    const TExportOutcome outcome = job.Run({});
    EXPECT_FALSE(outcome.Ok);
    // The failed write begins with the same heading and target lines as the failed query.
    EXPECT_EQ(outcome.Error.rfind("Cannot export database\n" + missing + "\n", 0), 0u) << outcome.Error;
}

// One tablature is singular, while zero or more are plural. A stop switches the wording to how
// many were written.
TEST(ExportOutcome, SummaryCountsAndTellsAStop) {
    const struct {
        int64_t Written;
        bool Stopped;
        const char* Text;
    } cases[] = {
        {1, false, "1 tablature exported."},
        {0, false, "0 tablatures exported."},
        {1, true, "Export stopped: 1 tablature written."},
        {250, true, "Export stopped: 250 tablatures written."},
    };
    for (const auto& c : cases) {
        TExportOutcome outcome;
        outcome.Ok = true;
        outcome.Written = c.Written;
        outcome.Stopped = c.Stopped;
        EXPECT_EQ(outcome.Summary(), c.Text);
    }
}

} // namespace
