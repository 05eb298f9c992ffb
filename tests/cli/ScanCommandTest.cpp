#include "CliRunner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <poll.h>
#include <string_view>
#include <sys/inotify.h>

namespace {

std::string Warning(const std::string& folder, const std::string& reason) {
    return "quiravel-cli scan: warning: passing over \"" + folder + "\": " + reason + "\n";
}

// Folders that do not exist or are files are passed over, each named in a warning; when none is
// left the scan refuses before the catalogue (even one that would be upgraded) is touched.
TEST(ScanCommand, FoldersThatAreNotThereArePassedOver) {
    TTempDir dir;
    for (int i = 0; i < 30; ++i)
        WriteFile(dir / ("tabs/" + std::to_string(i) + ".gp5"), Gp5File("Song " + std::to_string(i)));
    WriteFile(dir / "notes.txt", "a file, not a folder");
    const std::string db = dir / "tabs.db3", old = dir / "old.db3";
    ASSERT_EQ(RunCliProcess({"scan", "--db", db, dir / "tabs"}).Exit, 0);
    MakeCatalogue(old, 1, "1", "INSERT INTO tablatures(title) VALUES('Old');");
    const std::string missing = dir / "Tabz", file = dir / "notes.txt";
    const std::string refused =
        Warning(missing, "No such file or directory") + Warning(file, "Not a directory") +
        "quiravel-cli scan: no existing folder to scan; the catalogue was not changed\n";

    for (const std::string& catalogue : {db, old, dir / "new.db3"}) {
        SCOPED_TRACE(catalogue);
        const bool existed = std::filesystem::exists(catalogue);
        const std::string before = existed ? FileBytes(catalogue) : "";
        const TRun r = RunCliProcess({"scan", "--db", catalogue, missing, file});
        EXPECT_EQ(r.Exit, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, refused);
        EXPECT_EQ(std::filesystem::exists(catalogue), existed);
        if (existed) {
            EXPECT_EQ(FileBytes(catalogue), before);
        }
    }
    EXPECT_EQ(Rows(db, "SELECT count(*) FROM tablatures"), (TRows{{"30"}}));

    // Relative names are named as given; the folder that is there is scanned and listed alone.
    WriteFile(dir / "more/extra.gp5", Gp5File("Extra"));
    const TRun mixed = RunCliProcess({"scan", "--db", db, "Tabz", "more", "notes.txt/"}, dir.Path);
    EXPECT_EQ(mixed.Exit, 0) << mixed.Err;
    EXPECT_EQ(mixed.Err,
              Warning("Tabz", "No such file or directory") + Warning("notes.txt/", "Not a directory"));
    EXPECT_NE(mixed.Out.find("1 tablature total."), std::string::npos) << mixed.Out;
    EXPECT_EQ(Rows(db, "SELECT title FROM tablatures"), (TRows{{"Extra"}}));
    EXPECT_EQ(Rows(db, "SELECT directory FROM directories"), (TRows{{dir / "more"}}));
}

// Blocks until a file whose name ends with "-journal" is made in the watched folder, or 60 s.
bool AwaitJournal(int inotify) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd pfd{inotify, POLLIN, 0};
        if (poll(&pfd, 1, 60000) != 1)
            return false;
        const ssize_t n = read(inotify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::string_view(event->name).ends_with("-journal"))
                return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

struct TInterruptedScan {
    int Status = 0;
    std::string Out, Err;
    int Stored = -1;
};

// Starts a scan of tabs into a new catalogue in place and interrupts it as soon as it begins to
// write, with the process held still while the interrupt is sent.
TInterruptedScan InterruptScan(const std::string& tabs, const std::string& place) {
    TTempDir io;
    const int inotify = inotify_init1(IN_CLOEXEC);
    EXPECT_GE(inotify, 0);
    inotify_add_watch(inotify, place.c_str(), IN_CREATE);
    const std::string db = place + "/tabs.db3";
    const std::vector<std::string> args = {"scan", "--db", db, tabs};
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("LANGUAGE", "en", 1);
        dup2(open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
        dup2(open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        std::vector<char*> argv = CliArgv(args);
        execv(argv[0], argv.data());
        _exit(127);
    }
    EXPECT_TRUE(AwaitJournal(inotify));
    close(inotify);
    kill(pid, SIGSTOP);
    kill(pid, SIGINT);
    kill(pid, SIGCONT);
    TInterruptedScan scan;
    waitpid(pid, &scan.Status, 0);
    scan.Out = FileBytes(io / "out");
    scan.Err = FileBytes(io / "err");
    const TRows count = Rows(db, "SELECT count(*) FROM tablatures");
    if (count.size() == 1)
        scan.Stored = std::stoi(count[0][0]);
    return scan;
}

// Ctrl+C keeps what was read, says that the scan was stopped with its counts, and exits 1, so
// that a script can tell a partial catalogue from a complete one. An interrupt that arrives after
// the last file was read (a busy machine may let the walk end first) is still a stop, so the scan
// is tried again until one is stopped mid-way.
TEST(ScanCommand, CtrlCSaysTheScanWasStopped) {
    TTempDir dir;
    constexpr int Files = 4000;
    for (int i = 0; i < Files; ++i)
        WriteFile(dir / ("tabs/" + std::to_string(i % 40) + "/" + std::to_string(i) + ".gp5"),
                  Gp5File("Song " + std::to_string(i)));
    WriteFile(dir / "tabs/0/broken.gp5", "x");
    bool stoppedMidway = false;
    for (int attempt = 0; attempt < 5 && !stoppedMidway; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        TTempDir place;
        const TInterruptedScan scan = InterruptScan(dir / "tabs", place.Path);
        ASSERT_TRUE(WIFEXITED(scan.Status));
        EXPECT_EQ(WEXITSTATUS(scan.Status), 1);
        EXPECT_EQ(scan.Out, "");
        ASSERT_GE(scan.Stored, 0);
        ASSERT_LE(scan.Stored, Files);
        stoppedMidway = scan.Stored < Files;
        const std::string said = "Scan stopped: the catalogue keeps " + std::to_string(scan.Stored) +
                                 (scan.Stored == 1 ? " tablature" : " tablatures") + " read until then.";
        EXPECT_EQ(scan.Err.rfind(said, 0), 0u) << scan.Err;
        EXPECT_EQ(scan.Err.back(), '\n');
        // The partial catalogue is a whole one: its statistics were committed with its rows.
        EXPECT_EQ(Rows(place / "tabs.db3", "SELECT iValue FROM dbinfo WHERE iKey = 'db_ver'"),
                  (TRows{{"3"}}));
    }
    EXPECT_TRUE(stoppedMidway);
}

} // namespace
