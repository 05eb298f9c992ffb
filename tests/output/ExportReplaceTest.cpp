// Exports replace their target only when complete: the catalogue itself refused, failures and kills
// leaving the earlier file, stops giving a complete file, temporary files of killed runs removed.
#include "OutputTestSupport.h"
#include "base/Error.h"
#include "output/AccessExport.h"
#include "output/Export.h"
#include "output/SiblingTemp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <set>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The template file read by the Access export. A missing template is reported as a failure of its
// own, as the last test shows.
const std::string DataFile = QV_BUILD_DIR "/Quiravel.dat";

// The formats by their names; "mdb" is the Access export.
const char* const Formats[] = {"xml", "html", "xls", "mdb"};

// The year cycles from 2000 to 2019 and the size is 100 plus the index. For example, row 25 is
// "Song 25", 2005, "/tabs/25.gp5", 125.
TExportRow Row(int64_t i) {
    return {"Song " + std::to_string(i),           "Artist", "Album", 2000 + i % 20, "W", "M",
            "/tabs/" + std::to_string(i) + ".gp5", 100 + i};
}

// A list of count rows whose row failAt (when not negative) cannot be read.
TTestRowSource Rows(int64_t count, int64_t failAt = -1) {
    // Rows before failAt are handed out normally, and reading failAt throws. An export therefore
    // stops with exactly failAt rows delivered, which is 700 in the half-way test.
    return TTestRowSource(count, [failAt](int64_t i) {
        if (i == failAt)
            throw EQuiravelError("database disk image is malformed");
        return Row(i);
    });
}

// Picks the writer by format name. "mdb" goes to the Access export with its template, "xml" and
// "html" go to their kinds, and any other name, here "xls", goes to Excel.
TExportResult ExportAs(const std::string& format, TExportRowSource& source, const std::string& target,
                       const TExportOptions& options = {}) {
    if (format == "mdb")
        return ExportAccess(DataFile, source, target, options);
    const TExportKind kind = format == "xml"    ? TExportKind::XML
                             : format == "html" ? TExportKind::HTML
                                                : TExportKind::Excel;
    return ExportCatalogue(source, kind, target, options);
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file names of the folder as a set. Comparing the listings before and after an export shows
// any temporary file left behind or any file lost.
std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class ExportReplace : public testing::Test {
protected:
    TTempFolder Folder;
    // A kept target must still hold exactly this text, and a replaced target must differ from it.
    const std::string Earlier = "the earlier export, which must survive";
};

} // namespace

// A temporary name is a dot, the target's name, ".part-" and exactly eight lower-case letters or
// digits. Seven or nine characters, upper case, a trailing dot, a missing leading dot, another
// target's name, a hyphen or another suffix all fail to match.
TEST(SiblingTemp, Names) {
    const struct {
        const char* Name;
        bool Ours;
    } cases[] = {
        {".out.xml.part-abc12345", true},  {".out.xml.part-0000zzzz", true},
        {".out.xml.part-abc1234", false},  {".out.xml.part-abc123456", false},
        {".out.xml.part-ABC12345", false}, {".out.xml.part-abc1234.", false},
        {"out.xml.part-abc12345", false},  {".other.xml.part-abc12345", false},
        {".out.xml.part-abc-2345", false}, {".out.xml.tmp-abc12345", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSiblingTempName(c.Name, "out.xml"), c.Ours) << c.Name;
    // With an empty target name the pattern would read "..part-abc12345", and it still does not
    // match.
    EXPECT_FALSE(IsSiblingTempName("..part-abc12345", ""));
}

// Files are compared, not names. A symlink, a hard link and a path through "./" all match the file
// they reach. A path to a file that does not exist matches nothing, not even itself.
TEST_F(ExportReplace, IsSameFileComparesFilesNotNames) {
    const std::string a = Folder.Write("a.db3", "x"), b = Folder.Write("b.db3", "x");
    fs::create_symlink(a, Folder.File("link"));
    fs::create_hard_link(a, Folder.File("hard"));
    EXPECT_TRUE(IsSameFile(a, a));
    EXPECT_TRUE(IsSameFile(Folder.File("link"), a));
    EXPECT_TRUE(IsSameFile(a, Folder.File("hard")));
    EXPECT_TRUE(IsSameFile(Folder.File("./a.db3"), a));
    EXPECT_FALSE(IsSameFile(a, b));
    EXPECT_FALSE(IsSameFile(a, Folder.File("missing")));
    EXPECT_FALSE(IsSameFile(Folder.File("missing"), Folder.File("missing")));
}

// For every format, both the catalogue path and a symlink to it are refused with the catalogue
// text before a single row is read. The catalogue's bytes stay unchanged and no file appears in
// the folder.
TEST_F(ExportReplace, TheCatalogueItselfIsRefusedBeforeAnythingIsWritten) {
    const std::string catalogue = Folder.Write("tabs.db3", "SQLite format 3 and the user's rows");
    fs::create_symlink(catalogue, Folder.File("link.db3"));
    const std::set<std::string> listing = Listing(Folder.File(""));
    for (const char* format : Formats) {
        for (const std::string& target : {catalogue, Folder.File("link.db3")}) {
            TTestRowSource source = Rows(10);
            TExportOptions options;
            options.CataloguePath = catalogue;
            const TExportResult result = ExportAs(format, source, target, options);
            EXPECT_FALSE(result.Ok) << format << " " << target;
            EXPECT_TRUE(result.SameAsCatalogue) << format << " " << target;
            EXPECT_EQ(result.Message, CatalogueTargetText(target));
            EXPECT_EQ(source.Delivered(), 0);
            EXPECT_EQ(Bytes(catalogue), "SQLite format 3 and the user's rows") << format << " " << target;
            EXPECT_EQ(Listing(Folder.File("")), listing) << format << " " << target;
        }
    }
    EXPECT_EQ(CatalogueTargetText("/x/tabs.db3"),
              "\"/x/tabs.db3\" is the open catalogue; choose another file.");
    // Any other target is written as usual with the catalogue named.
    TTestRowSource source = Rows(3);
    TExportOptions options;
    options.CataloguePath = catalogue;
    EXPECT_TRUE(ExportAs("xml", source, Folder.File("out.xml"), options).Ok);
}

// Reading row 700 of 1000 fails. The result carries the row source's own text, and the folder ends
// as it began: the earlier file unchanged when there was one, no target when there was none, and
// no temporary file either way.
TEST_F(ExportReplace, AFailureHalfWayLeavesTheEarlierFileAndNoTemporaryFile) {
    for (const char* format : Formats) {
        for (const bool existed : {true, false}) {
            const std::string target = Folder.File(std::string("out.") + format);
            if (existed)
                Folder.Write(std::string("out.") + format, Earlier);
            else
                fs::remove(target);
            const std::set<std::string> listing = Listing(Folder.File(""));
            TTestRowSource source = Rows(1000, 700);
            const TExportResult result = ExportAs(format, source, target);
            EXPECT_FALSE(result.Ok) << format;
            EXPECT_EQ(result.Message, "database disk image is malformed") << format;
            EXPECT_EQ(source.Delivered(), 700) << format;
            EXPECT_EQ(fs::exists(target), existed) << format;
            if (existed) {
                EXPECT_EQ(Bytes(target), Earlier) << format;
            }
            EXPECT_EQ(Listing(Folder.File("")), listing) << format;
        }
    }
}

// A write that fails part-way, as on a full disk: a child process may write files of 64 KiB at most.
TEST_F(ExportReplace, AWriteFailureLeavesTheEarlierFileAndNoTemporaryFile) {
    // The file size limit is set only in a forked child, so the parent and later tests keep
    // writing without it.
    for (const char* format : Formats) {
        const std::string target = Folder.Write(std::string("big.") + format, Earlier);
        const std::set<std::string> listing = Listing(Folder.File(""));
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            // Because SIGXFSZ is ignored just above, crossing 64 KiB makes the write fail with
            // "File too large" instead of ending the child.
            const rlimit limit{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // Enough rows that every format must cross the limit. An export that finished instead
            // would make the child exit with 1.
            TTestRowSource source = Rows(20000);
            const TExportResult result = ExportAs(format, source, target);
            // The child exits with 0 only when the export failed with the size error. _exit keeps
            // it from running the test framework's exit handling.
            if (result.Ok || result.Message.find("File too large") == std::string::npos) {
                std::fprintf(stderr, "%s: %d %s\n", format, result.Ok, result.Message.c_str());
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Exit code 0 tells the parent that the child saw the expected failure. The parent then
        // checks the file and the folder itself.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << format;
        EXPECT_EQ(Bytes(target), Earlier) << format;
        EXPECT_EQ(Listing(Folder.File("")), listing) << format;
    }
}

// SIGKILL at row 4000 gives the export no chance to clean up, so its temporary file stays beside
// the target as one extra entry. The next export must still succeed, replace the target and remove
// that leftover.
TEST_F(ExportReplace, AKilledExportLeavesTheEarlierFileAndTheNextRunItsTemporaryFile) {
    for (const char* format : Formats) {
        const std::string target = Folder.Write(std::string("killed.") + format, Earlier);
        const std::set<std::string> listing = Listing(Folder.File(""));
        const pid_t child = ::fork();
        if (child == 0) {
            TTestRowSource source(5000, [](int64_t i) {
                if (i == 4000)
                    ::kill(::getpid(), SIGKILL);
                return Row(i);
            });
            // The row source kills the process before this call returns. Reaching _exit(1) instead
            // would fail the WIFSIGNALED check.
            ExportAs(format, source, target);
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << format;
        EXPECT_EQ(Bytes(target), Earlier) << format;
        EXPECT_EQ(Listing(Folder.File("")).size(), listing.size() + 1) << format << ": its temporary file";

        TTestRowSource source = Rows(5);
        EXPECT_TRUE(ExportAs(format, source, target).Ok) << format;
        EXPECT_NE(Bytes(target), Earlier) << format;
        EXPECT_EQ(Listing(Folder.File("")), listing) << format;
    }
}

// Only the leftover of a killed run for this target is removed. The upper-case and nine-character
// names, another target's file, a symlink with a matching name and a matching file still locked by
// a writer all stay.
TEST_F(ExportReplace, OnlyStaleTemporaryFilesOfTheTargetAreRemoved) {
    for (const char* format : Formats) {
        const std::string name = std::string("out.") + format;
        const std::string stale = "." + name + ".part-abc12345", busy = "." + name + ".part-busy0000";
        const std::vector<std::string> kept = {"." + name + ".part-ABC12345", "." + name + ".part-abc123456",
                                               ".other.xml.part-abc12345", "." + name + ".part-link0000",
                                               busy};
        Folder.Write(stale, "left by a killed run");
        for (const std::string& other : kept)
            if (other.find("link") == std::string::npos)
                Folder.Write(other, "not ours to remove");
        // This link points at the stale file, which the export removes. The link then dangles, so
        // the check uses symlink_status, because plain exists would follow the link and report
        // false.
        fs::create_symlink(Folder.File(stale), Folder.File("." + name + ".part-link0000"));
        // Another run still writes this one: it holds the lock.
        TFileDescriptor running(::open(Folder.File(busy).c_str(), O_RDWR | O_CLOEXEC));
        // An exclusive, non-blocking lock that must succeed. The descriptor keeps holding it
        // during the export, so this file counts as still being written.
        ASSERT_EQ(::flock(running.Get(), LOCK_EX | LOCK_NB), 0);

        TTestRowSource source = Rows(5);
        EXPECT_TRUE(ExportAs(format, source, Folder.File(name)).Ok) << format;
        EXPECT_FALSE(fs::exists(Folder.File(stale))) << format;
        for (const std::string& other : kept)
            EXPECT_TRUE(fs::exists(fs::symlink_status(Folder.File(other)))) << format << " " << other;
        // Cleared so that the next format starts without these files; the stale one is already
        // gone.
        for (const std::string& other : kept)
            fs::remove(Folder.File(other));
    }
}

// Progress sets the stop flag at its first call. The export therefore ends at the first progress
// step, reporting Ok and Stopped with exactly that many rows written. The Access export reports at
// its own step.
TEST_F(ExportReplace, AStopGivesACompleteFileWithTheRowsSoFar) {
    for (const char* format : Formats) {
        const std::string target = Folder.Write(std::string("stopped.") + format, Earlier);
        std::atomic<bool> stop{false};
        TExportOptions options;
        options.Stop = &stop;
        options.Progress = [&](int, int64_t, int64_t) { stop = true; };
        TTestRowSource source = Rows(1000);
        const TExportResult stopped = ExportAs(format, source, target, options);
        EXPECT_TRUE(stopped.Ok && stopped.Stopped) << format << " " << stopped.Message;
        const int64_t step = std::string(format) == "mdb" ? AccessProgressStep : ExportProgressStep;
        EXPECT_EQ(stopped.Written, step) << format;

        // The same bytes as an export of just those rows.
        TTestRowSource first = Rows(step);
        const std::string whole = Folder.File(std::string("whole.") + format);
        EXPECT_TRUE(ExportAs(format, first, whole).Ok) << format;
        // Byte equality with a fresh export of the same rows shows that the stopped file is
        // finished like any whole export, not cut short.
        EXPECT_TRUE(Bytes(target) == Bytes(whole)) << format;
    }
}

// The export is written through a symlink. The link stays a link, and the file it names gets the
// new content while keeping mode 0640.
TEST_F(ExportReplace, TheTargetKeepsItsPermissionsAndLinks) {
    for (const char* format : Formats) {
        const std::string target = Folder.Write(std::string("kept.") + format, Earlier);
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        const std::string link = Folder.File(std::string("link.") + format);
        fs::create_symlink(target, link);
        TTestRowSource source = Rows(5);
        EXPECT_TRUE(ExportAs(format, source, link).Ok) << format;
        EXPECT_TRUE(fs::is_symlink(link)) << format;
        EXPECT_NE(Bytes(target), Earlier) << format;
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << format;
    }
    // A target that is no regular file is written as it is, never renamed over.
    TTestRowSource source = Rows(5);
    EXPECT_TRUE(ExportAs("xml", source, "/dev/null").Ok);
    struct stat st {};
    // Afterwards /dev/null is still a character device, so nothing was put in its place.
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// With the Access template missing, TemplateFailed is set and the message begins with "Cannot
// create file" and the quoted target. The earlier file keeps its bytes and the folder holds
// nothing else.
TEST_F(ExportReplace, AnAccessTemplateFailureIsReportedAsSuch) {
    const std::string target = Folder.Write("out.mdb", Earlier);
    TTestRowSource source = Rows(5);
    const TAccessExportResult result = ExportAccess(Folder.File("missing.dat"), source, target, {});
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.TemplateFailed);
    EXPECT_EQ(result.Message.rfind("Cannot create file \"" + target + "\"\n", 0), 0u) << result.Message;
    EXPECT_EQ(Bytes(target), Earlier);
    EXPECT_EQ(Listing(Folder.File("")), std::set<std::string>{"out.mdb"});
}
