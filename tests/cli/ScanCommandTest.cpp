#include "CliRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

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

// Ctrl+C keeps what was read, says that the scan was stopped with its counts, and exits 1, so
// that a script can tell a partial catalogue from a complete one.
TEST(ScanCommand, CtrlCSaysTheScanWasStopped) {
    TTempDir dir;
    constexpr int Files = 4000;
    for (int i = 0; i < Files; ++i)
        WriteFile(dir / ("tabs/" + std::to_string(i % 40) + "/" + std::to_string(i) + ".gp5"),
                  Gp5File("Song " + std::to_string(i)));
    WriteFile(dir / "tabs/0/broken.gp5", "x");
    TTempDir place, io;
    const std::string db = place / "tabs.db3";
    const std::vector<std::string> args = {"scan", "--db", db, dir / "tabs"};
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("LANGUAGE", "en", 1);
        dup2(open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
        dup2(open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        std::vector<char*> argv = CliArgv(args);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // A journal appears when the scan begins to write, just before the walk. The process is held
    // still while the interrupt is sent, so that the walk cannot end before it arrives.
    const auto journal = [&place] {
        for (const auto& entry : std::filesystem::directory_iterator(place.Path))
            if (entry.path().string().ends_with("-journal"))
                return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!journal() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    kill(pid, SIGSTOP);
    kill(pid, SIGINT);
    kill(pid, SIGCONT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(FileBytes(io / "out"), "");
    const TRows count = Rows(db, "SELECT count(*) FROM tablatures");
    ASSERT_EQ(count.size(), 1u);
    const int stored = std::stoi(count[0][0]);
    EXPECT_LT(stored, Files);
    const std::string err = FileBytes(io / "err");
    const std::string said = "Scan stopped: the catalogue keeps " + std::to_string(stored) +
                             (stored == 1 ? " tablature" : " tablatures") + " read until then.";
    EXPECT_EQ(err.rfind(said, 0), 0u) << err;
    EXPECT_EQ(err.back(), '\n');
    // The partial catalogue is a whole one: its statistics were committed with its rows.
    EXPECT_EQ(Rows(db, "SELECT iValue FROM dbinfo WHERE iKey = 'db_ver'"), (TRows{{"3"}}));
}

} // namespace
