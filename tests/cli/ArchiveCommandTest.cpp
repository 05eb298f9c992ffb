/*
 * Runs the archive command as a child process against a catalogue of three existing files and one
 * missing file, then checks its output, its exit code and the zip it leaves. The tests cover
 * choosing rows by search or by SQL query, and flat entry names that collide. They check that an
 * existing archive is replaced only with --new and extended only with --add. They also cover a
 * write failure forced by a lowered file size limit, and the refusal to write over the catalogue
 * itself, whether named directly or through a symlink.
 */
#include "../catalogue/OldCatalogues.h"
#include "../output/ZipTestSupport.h"
#include "CliRunner.h"

#include <csignal>
#include <sys/resource.h>

namespace {

// Runs "quiravel-cli archive ARGS".
TRun Archive(std::vector<std::string> args) {
    args.insert(args.begin(), "archive");
    return RunCliProcess(args);
}

// Two artists; the file of "Gone" does not exist.
class ArchiveCommand : public testing::Test {
protected:
    void SetUp() override {
        MakeFile(Dir / "Rock/a.gp5", "rock a");
        MakeFile(Dir / "Rock/b.gp4", "rock b");
        MakeFile(Dir / "Pop/a.gp5", "pop a");
        // Pop/a.gp5 shares its base name with Rock/a.gp5, which the flat cases rely on;
        // Pop/gone.gp5 is never created.
        MakeCatalogue(Db, 3, "'3'",
                      "INSERT INTO tablatures(title, artist, filename) VALUES ('Alpha', 'Rocker', '" +
                          Dir / "Rock/a.gp5" + "'), ('Beta', 'Rocker', '" + Dir / "Rock/b.gp4" +
                          "'), ('Alpha Pop', 'Popper', '" + Dir / "Pop/a.gp5" + "'), ('Gone', 'Popper', '" +
                          Dir / "Pop/gone.gp5" + "');");
    }
    TTempDir Dir;
    const std::string Db = Dir / "tabs.db3";
    const std::string Out = Dir / "out.zip";
};

} // namespace

TEST_F(ArchiveCommand, ArchivesTheChosenTablatures) {
    // With --flat, the two a.gp5 entries collide and the second in row order becomes "a (2).gp5".
    // The title search "alpha" matches both "Alpha" and "Alpha Pop". The query also names the
    // missing file, which is counted as missing. Without --flat, entry names keep their folders,
    // built here from the helpers for the Rock folder.
    const struct {
        std::vector<std::string> Args;
        std::vector<std::string> Names;
        std::string Said;
    } cases[] = {
        {{"--flat"}, {"a.gp5", "b.gp4", "a (2).gp5"}, "3 files added, 1 missing.\n"},
        {{"--flat", "--search", "alpha", "--field", "title"},
         {"a.gp5", "a (2).gp5"},
         "2 files added, 0 missing.\n"},
        {{"--flat", "--query", "SELECT filename FROM tablatures WHERE artist='Popper'"},
         {"a.gp5"},
         "1 file added, 1 missing.\n"},
        {{"--search", "Beta"},
         [&] {
             std::vector<std::string> names = FolderEntriesOf(Dir / "Rock");
             names.push_back(Rel(Dir / "Rock/b.gp4"));
             return names;
         }(),
         "1 file added, 0 missing.\n"},
    };
    for (const auto& c : cases) {
        // Each case passes --new, so the previous case's archive is replaced rather than refused;
        // the output file is always the last argument.
        std::vector<std::string> args = {"--db", Db, "--new"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        args.push_back(Out);
        const TRun run = Archive(args);
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(run.Out, c.Said);
        EXPECT_EQ(EntryNames(ReadZip(Out)), c.Names) << c.Args.back();
    }
}

TEST_F(ArchiveCommand, AnExistingArchiveIsKeptUnlessTheUserSaysOtherwise) {
    // Starts from an archive holding only b.gp4, which later runs are compared against.
    ASSERT_EQ(
        Archive({"--db", Db, "--flat", "--query", "SELECT filename FROM tablatures WHERE title='Beta'", Out})
            .Exit,
        0);
    const std::string before = FileBytes(Out);

    // An existing output with neither --add nor --new is a usage error, exit 2, whose message
    // names both options.
    TRun run = Archive({"--db", Db, "--flat", Out});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_NE(run.Err.find("--add"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("--new"), std::string::npos) << run.Err;
    // A run that adds nothing because it fails leaves the file as it was, --new or not.
    run = Archive({"--db", Db, "--new", "--query", "SELECT title FROM tablatures", Out});
    // A query with no filename column fails with exit 1.
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find("filename"), std::string::npos) << run.Err;
    EXPECT_EQ(FileBytes(Out), before);

    // --add appends Pop's a.gp5 after the existing b.gp4. It keeps its plain name because no a.gp5
    // entry exists yet.
    run = Archive({"--db", Db, "--add", "--flat", "--search", "Alpha Pop", Out});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(EntryNames(ReadZip(Out)), (std::vector<std::string>{"a.gp5", "b.gp4"}));
    EXPECT_TRUE(UnzipTestPasses(Out));
}

namespace {

// Lowers this process's file size limit for the children it starts (writes beyond it fail with
// EFBIG, as on a full disk) and puts it back when done.
class TFileSizeLimit {
public:
    // Child processes inherit the limit through fork and exec, and they also inherit the ignored
    // SIGXFSZ. Without ignoring it, passing the limit would kill the child instead of failing its
    // write. The hard limit is kept unchanged so that the saved limit can be restored.
    explicit TFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &Saved);
        OldHandler = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit lowered{bytes, Saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &Saved);
        ::signal(SIGXFSZ, OldHandler);
    }

private:
    rlimit Saved{};
    sighandler_t OldHandler;
};

// Counts matches at every start position, so overlapping ones count too: "aaa" holds "aa" twice.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Bytes deflate cannot shrink.
std::string Noise(size_t size, unsigned seed) {
    // Each byte takes bits 16 to 23 of a state advanced once per byte, so the same seed always
    // gives the same bytes.
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

} // namespace

TEST_F(ArchiveCommand, AWriteFailureIsReportedOnceAndLeavesTheArchive) {
    // This archive holds all three existing files, and it is what the failed run below must leave
    // untouched.
    ASSERT_EQ(Archive({"--db", Db, "--flat", Out}).Exit, 0);
    const std::string before = FileBytes(Out);
    // The first file fits under the limit, the second does not.
    MakeFile(Dir / "Rock/a.gp5", Noise(300000, 1));
    MakeFile(Dir / "Rock/b.gp4", Noise(300000, 2));
    TRun run;
    {
        // The limit covers this one run and is lifted on leaving the block. ORDER BY title writes
        // Alpha's file, which fits, before Beta's, which does not.
        const TFileSizeLimit limit(400000);
        run = Archive({"--db", Db, "--new", "--query",
                       "SELECT filename FROM tablatures WHERE artist = 'Rocker' ORDER BY title", Out});
    }
    EXPECT_EQ(run.Exit, 1);
    // The failure is reported a single time, with the system's text for EFBIG.
    EXPECT_EQ(Occurrences(run.Err, "Cannot write the archive"), 1u) << run.Err;
    EXPECT_NE(run.Err.find("File too large"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("The archive was left as it was before."), std::string::npos) << run.Err;
    EXPECT_EQ(FileBytes(Out), before);
    // No temporary file named after the archive may remain after the failure.
    for (const auto& entry : std::filesystem::directory_iterator(Dir.Path))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".out.zip.part-")) << entry.path();
}

TEST_F(ArchiveCommand, TheCatalogueItselfIsRefused) {
    const std::string before = FileBytes(Db);
    std::filesystem::create_symlink(Db, Dir / "link.zip");
    // A symlink naming the catalogue is refused just like its real path, and the message repeats
    // the path as it was given.
    for (const std::string& target : {Db, Dir / "link.zip"}) {
        const TRun run = Archive({"--db", Db, "--new", target});
        EXPECT_EQ(run.Exit, 1);
        EXPECT_EQ(run.Err, "\"" + target + "\" is the open catalogue; choose another file.\n");
        EXPECT_TRUE(FileBytes(Db) == before) << "the catalogue was changed";
    }
}
