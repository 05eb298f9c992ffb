/*
 * Runs the export command as a child process on a five-row catalogue. The tests check each output
 * format and the sort option, the refusals and failures, and the row limit of the xls worksheet.
 * They also check that the progress bar appears only on a terminal, and read the mdb output back
 * through mdb-export. Rows builds catalogue contents with a recursive query, and Titles recovers
 * the title order from XML output. StartExport and HasTemporaryFile let a test kill a run partway
 * and then look for a leftover temporary file.
 */
#include "../catalogue/OldCatalogues.h"
#include "CliRunner.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// "export ARGS", the words after the program's name.
std::vector<std::string> ExportArgs(std::vector<std::string> args) {
    // Kept separate from Export so that StartExport and the terminal test can build the same words
    // for their own children.
    args.insert(args.begin(), "export");
    return args;
}

TRun Export(const std::vector<std::string>& args) {
    return RunCliProcess(ExportArgs(args));
}

// Rows title "t<n>", artist "a<n mod 3>", filesize n, for n from 1 to count.
std::string Rows(int count) {
    // For count 5 this gives titles t1 to t5, artists a1 a2 a0 a1 a2 and sizes 1 to 5, which the
    // sort cases rely on.
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(count) +
           ") INSERT INTO tablatures(title, artist, filesize) SELECT 't' || i, 'a' || (i % 3), i FROM n;";
}

// The titles of an XML export, in file order.
std::string Titles(const std::string& xml) {
    std::string titles;
    // Each title is the text after "<title>", which is 7 characters long, up to the next '<',
    // followed by a space.
    for (size_t at = 0; (at = xml.find("<title>", at)) != std::string::npos; at += 7)
        titles += xml.substr(at + 7, xml.find('<', at + 7) - at - 7) + " ";
    return titles;
}

class ExportCommand : public testing::Test {
protected:
    void SetUp() override { MakeCatalogue(Db, 3, "'3'", Rows(5)); }
    TTempDir Dir;
    const std::string Db = Dir / "tabs.db3";
    const std::string Out = Dir / "out";
};

TEST_F(ExportCommand, WritesEachFormatInTheListOrder) {
    // With artists a1 a2 a0 a1 a2, "artist desc, title" gives a2 (t2 t5), then a1 (t1 t4), then a0
    // (t3). Case and spaces in the sort text do not matter, and "filesize DESC" puts t4 before t1
    // within a1. An empty sort keeps the plain order. xls and html files are checked only by their
    // first bytes.
    const struct {
        std::vector<std::string> Args;
        std::string Head, Titles;
    } cases[] = {
        {{"--format", "xls"}, std::string("\x09\x08\x08\x00", 4), ""},
        {{"--format", "html"}, "<!DOCTYPE html PUBLIC", ""},
        {{"--format=xml"}, "<?xml", "t1 t2 t3 t4 t5 "},
        {{"--format=xml", "--sort", "artist desc, title"}, "<?xml", "t2 t5 t1 t4 t3 "},
        {{"--format=xml", "--sort", " ARTIST Asc ,filesize DESC "}, "<?xml", "t3 t4 t1 t5 t2 "},
        {{"--format=xml", "--sort", ""}, "<?xml", "t1 t2 t3 t4 t5 "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--db", Db, Out});
        const TRun run = Export(args);
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(run.Out, "5 tablatures exported.\n");
        // stderr is a file, not a terminal, so no progress bar may be drawn there.
        EXPECT_EQ(run.Err, "") << "no progress bar off a terminal";
        const std::string file = FileBytes(Out);
        EXPECT_TRUE(file.starts_with(c.Head)) << c.Args[1];
        if (!c.Titles.empty()) {
            EXPECT_EQ(Titles(file), c.Titles) << c.Args.back();
        }
    }
}

TEST_F(ExportCommand, RefusalsAndFailures) {
    // Out holds "keep" and is read-only, and every case must leave it that way, including the one
    // that targets it.
    WriteFile(Out, "keep");
    chmod(Out.c_str(), 0444);
    const std::string missingFolder = Dir / "no/such/out.xml";
    // Usage errors exit with 2, and failures to open or write exit with 1. A sort holding anything
    // beyond column names and directions is refused like any other bad sort, quoting the text
    // given.
    const struct {
        std::vector<std::string> Args;
        int Exit;
        std::string Err;
    } cases[] = {
        {{"--db", Db, Out}, 2, "quiravel-cli export: the format is missing (--format xls, html, xml or mdb)"},
        {{"--db", Db, "--format", "csv", Out},
         2,
         "unknown value \"csv\" of --format (known: xls, html, xml, mdb)"},
        {{"--db", Db, "--format", "xml", "--sort", "title; DROP TABLE x", Out},
         2,
         "cannot sort by \"title; DROP"},
        {{"--db", Db, "--format", "xml", "--sort", "title sideways", Out},
         2,
         "cannot sort by \"title sideways\""},
        {{"--db", Db, "--format", "xls", "--encoding", "no-such-cp", Out},
         2,
         "unknown code page \"no-such-cp\""},
        {{"--db", Db, "--format", "xml"}, 2, "give one output file"},
        {{"--format", "xml", Out}, 2, "the catalogue file is missing (--db FILE)"},
        {{"--db", Db, "--format", "xml", Out},
         1,
         "Cannot export database\n" + Out + "\nFile is read only. Please select another file name.\n"},
        {{"--db", Dir / "none.db3", "--format", "xml", Dir / "new.xml"}, 1, "none.db3: File not found\n"},
        {{"--db", Db, "--format", "xml", missingFolder},
         1,
         "Cannot export database\n" + missingFolder + "\nNo such file or directory\n"},
    };
    for (const auto& c : cases) {
        const TRun run = Export(c.Args);
        EXPECT_EQ(run.Exit, c.Exit) << c.Err;
        EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
    }
    EXPECT_EQ(FileBytes(Out), "keep");
    // The run with a missing catalogue must not create its output file.
    EXPECT_FALSE(std::filesystem::exists(Dir / "new.xml"));
}

TEST_F(ExportCommand, FullWorksheetWarns) {
    // 65537 rows, one more than the worksheet takes.
    MakeCatalogue(Dir / "big.db3", 3, "'3'", Rows(65537));
    const TRun run = Export({"--db", Dir / "big.db3", "--format", "xls", Out});
    // The cut is only a warning: the exit code is 0, and the 65536 rows written are the count
    // reported.
    EXPECT_EQ(run.Exit, 0);
    EXPECT_EQ(run.Out, "65536 tablatures exported.\n");
    EXPECT_TRUE(run.Err.starts_with("quiravel-cli export: warning: ")) << run.Err;
    EXPECT_NE(run.Err.find("65536 of 65537"), std::string::npos) << run.Err;
}

TEST_F(ExportCommand, ProgressBarOnATerminal) {
    MakeCatalogue(Dir / "mid.db3", 3, "'3'", Rows(400));
    const std::vector<std::string> args = ExportArgs({"--db", Dir / "mid.db3", "--format", "html", Out});
    int master = -1;
    // forkpty makes a pseudo-terminal the child's output, so the command draws its progress bar,
    // and the parent reads it through master.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("LANGUAGE", "en", 1);
        std::vector<char*> argv = CliArgv(args);
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string screen;
    char buf[4096];
    // Reading stops once the child has closed the terminal and read returns 0 or fails.
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
        screen.append(buf, static_cast<size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The bar shows its halfway mark and is redrawn in place with \r until it is full at 40 marks.
    EXPECT_NE(screen.find("]  50%"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\r[########################################] 100%"), std::string::npos) << screen;
    EXPECT_NE(screen.find("400 tablatures exported."), std::string::npos) << screen;
}

// mdbtools' reading of the table, without its heading.
std::string AccessRows(const std::string& file) {
    std::string rows;
    // -H drops the heading line, and 2>&1 puts mdb-export's own errors into the compared text. If
    // popen fails, the result is empty.
    FILE* pipe = popen(("mdb-export -H '" + file + "' tablatures 2>&1").c_str(), "r");
    char buf[4096];
    for (size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        rows.append(buf, n);
    if (pipe)
        pclose(pipe);
    return rows;
}

TEST_F(ExportCommand, AccessDatabaseReplacedOnlyWhenAsked) {
    const std::vector<std::string> args = {"--db", Db, "--format", "mdb", "--sort", "artist desc, title",
                                           Out};
    TRun run = Export(args);
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, "5 tablatures exported.\n");
    EXPECT_EQ(run.Err, "");
    // Rows come back in the requested order, with empty columns between artist and file size.
    EXPECT_EQ(AccessRows(Out), "\"t2\",\"a2\",,,,,,2\n\"t5\",\"a2\",,,,,,5\n\"t1\",\"a1\",,,,,,1\n"
                               "\"t4\",\"a1\",,,,,,4\n\"t3\",\"a0\",,,,,,3\n");

    run = Export(args);
    // Without --overwrite, an existing mdb file is refused as a usage error.
    EXPECT_EQ(run.Exit, 2);
    EXPECT_NE(run.Err.find("\"" + Out + "\" exists; give --overwrite to replace it"), std::string::npos)
        << run.Err;
    MakeCatalogue(Dir / "long.db3", 3, "'3'",
                  "INSERT INTO tablatures(title, filesize) VALUES(printf('%.300c', 'x'), 1);");
    run = Export({"--db", Dir / "long.db3", "--format", "mdb", "--overwrite", Out});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Err, "quiravel-cli export: warning: 1 value did not fit its Access column and was cut.\n");
    // The title is cut to 255 characters, and the warning counts one cut value.
    EXPECT_EQ(AccessRows(Out), "\"" + std::string(255, 'x') + "\",,,,,,,1\n");

    // A read-only target fails even with --overwrite.
    chmod(Out.c_str(), 0444);
    run = Export({"--db", Db, "--format", "mdb", "--overwrite", Out});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find("File is read only."), std::string::npos) << run.Err;
}

} // namespace

namespace {

// Starts "quiravel-cli export ARGS" with its output thrown away; the caller waits for it.
pid_t StartExport(const std::vector<std::string>& args) {
    // Both outputs go to /dev/null, and the caller must waitpid the returned pid to collect the
    // child.
    const std::vector<std::string> words = ExportArgs(args);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv = CliArgv(words);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Any entry whose name contains ".part-" counts as a temporary file of an export.
bool HasTemporaryFile(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".part-") != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST_F(ExportCommand, TheCatalogueItselfIsRefused) {
    const std::string before = FileBytes(Db);
    std::filesystem::create_symlink(Db, Dir / "link.xml");
    // Every format, even with --overwrite, refuses both the catalogue path and a symlink to it.
    // Afterwards no temporary file remains, and the link is still a symlink rather than a replaced
    // file.
    for (const char* format : {"xls", "html", "xml", "mdb"}) {
        for (const std::string& target : {Db, Dir / "link.xml"}) {
            const TRun run = Export({"--db", Db, "--format", format, "--overwrite", target});
            EXPECT_EQ(run.Exit, 1) << format;
            EXPECT_EQ(run.Err, "\"" + target + "\" is the open catalogue; choose another file.\n") << format;
            EXPECT_TRUE(FileBytes(Db) == before) << format << ": the catalogue was changed";
        }
    }
    EXPECT_FALSE(HasTemporaryFile(Dir.Path));
    EXPECT_TRUE(std::filesystem::is_symlink(Dir / "link.xml"));
}

// Killed at some moments of its run, an export leaves the earlier file; finished, the new one.
TEST_F(ExportCommand, AKilledExportLeavesTheEarlierFile) {
    // 100000 rows make the export slow enough for the kills at the delays below to land during the
    // run.
    MakeCatalogue(Dir / "big.db3", 3, "'3'", Rows(100000));
    for (const char* format : {"xml", "mdb"}) {
        const std::string out = Dir / (std::string("killed.") + format);
        // The earlier file comes from the five-row catalogue, so it differs from what a finished
        // big export writes.
        ASSERT_EQ(Export({"--db", Db, "--format", format, out}).Exit, 0);
        const std::string earlier = FileBytes(out);
        const std::vector<std::string> args = {"--db", Dir / "big.db3", "--format",
                                               format, "--overwrite",   out};
        // What the file held after each killed run; judged once the finished export is known.
        std::vector<std::pair<int, std::string>> killed;
        // A run that ends before its kill must have succeeded and replaced the file.
        for (const int delayMs : {0, 20, 60, 150}) {
            const pid_t pid = StartExport(args);
            usleep(delayMs * 1000);
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            const std::string now = FileBytes(out);
            if (WIFSIGNALED(status))
                killed.emplace_back(delayMs, now);
            else
                EXPECT_TRUE(WEXITSTATUS(status) == 0 && now != earlier) << format << " finished";
        }
        // The next run removes what the killed ones left.
        ASSERT_EQ(Export(args).Exit, 0);
        // A finished run must also leave no temporary file behind.
        EXPECT_FALSE(HasTemporaryFile(Dir.Path)) << format;
        // A kill after the new file took the old one's place, while the process was ending, leaves
        // the whole new file; any other kill leaves the earlier one. Never anything in between.
        const std::string finished = FileBytes(out);
        for (const auto& [delayMs, now] : killed)
            EXPECT_TRUE(now == earlier || now == finished) << format << " killed after " << delayMs << " ms";
    }
}
