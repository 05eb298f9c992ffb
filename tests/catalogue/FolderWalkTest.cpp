#include "catalogue/FolderWalk.h"
#include "CatalogueFixtures.h"
#include "base/SystemError.h"
#include "catalogue/ScanThread.h"
#include "readers/GPXStream.h"
#include "readers/TabFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Lowers the soft limit of open descriptors so that exactly room descriptors are free below it, and
// restores it on destruction.
class TDescriptorLimit {
public:
    explicit TDescriptorLimit(rlim_t room) {
        getrlimit(RLIMIT_NOFILE, &Saved);
        rlim_t free = 0, fd = 0;
        for (; free < room; ++fd)
            if (fcntl(static_cast<int>(fd), F_GETFD) == -1)
                ++free;
        rlimit lowered = Saved;
        lowered.rlim_cur = std::min(Saved.rlim_cur, fd);
        EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~TDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &Saved); }
    TDescriptorLimit(const TDescriptorLimit&) = delete;
    TDescriptorLimit& operator=(const TDescriptorLimit&) = delete;

private:
    rlimit Saved{};
};

// Builds folders and files below a root by descriptors, so paths longer than the system takes can
// be made; each folder is entered by name within the one before.
class TTreeBuilder {
public:
    explicit TTreeBuilder(const std::string& root)
        : Path(root), Fd(open(root.c_str(), O_RDONLY | O_DIRECTORY)) {
        EXPECT_GE(Fd, 0) << root;
    }
    ~TTreeBuilder() { close(Fd); }
    TTreeBuilder(const TTreeBuilder&) = delete;
    TTreeBuilder& operator=(const TTreeBuilder&) = delete;

    void Enter(const std::string& name) {
        ASSERT_EQ(mkdirat(Fd, name.c_str(), 0755), 0) << strerror(errno);
        const int inner = openat(Fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(inner, 0) << strerror(errno);
        close(Fd);
        Fd = inner;
        Path += "/" + name;
    }
    // The full path of the file written.
    std::string File(const std::string& name, const std::string& bytes) {
        const int fd = openat(Fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << strerror(errno);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
        return Path + "/" + name;
    }
    std::string Path;

private:
    int Fd;
};

// A temporary folder removed by a remover that copes with deep trees and long paths.
struct TDeepTempDir : TTempDir {
    using TTempDir::TTempDir;
    ~TDeepTempDir() {
        EXPECT_EQ(std::system(("chmod -R u+rwx '" + Path + "' && rm -rf '" + Path + "'").c_str()), 0);
    }
};

struct TWalked {
    std::vector<std::string> Files;
    std::vector<std::pair<std::string, int>> Failures;
};

TWalked Walk(const std::string& root) {
    TWalked walked;
    TFolderWalk walk(
        [] { return false; },
        [&walked](const std::shared_ptr<DIR>&, const std::string& path, size_t nameAt) {
            EXPECT_EQ(path.find('/', nameAt), std::string::npos);
            walked.Files.push_back(path);
        },
        [&walked](const std::string& path, int err) { walked.Failures.emplace_back(path, err); });
    walk.Walk(root);
    std::sort(walked.Files.begin(), walked.Files.end());
    return walked;
}

struct TScanned {
    int Added = 0;
    std::map<std::string, std::string> Errors;
    std::vector<std::string> Rows;
};

TScanned Scan(const std::string& root, const std::string& db) {
    TScanThread scan({root}, ttAll, db, nullptr);
    scan.Start();
    scan.WaitFor();
    EXPECT_EQ(scan.Failure(), "");
    TScanned result;
    result.Added = scan.Added();
    for (const TScanError& e : scan.Errors())
        result.Errors[e.FileName] = e.Message;
    for (const auto& row : Rows(db, "SELECT filename FROM tablatures ORDER BY filename"))
        result.Rows.push_back(row.at(0));
    return result;
}

// Two files at every level, one before and one after the folder below in most listings, so the
// walk comes back to folders it had to close.
std::vector<std::string> BuildDeepTree(const std::string& root, int depth, bool tablatures) {
    std::filesystem::create_directories(root);
    TTreeBuilder tree(root);
    std::vector<std::string> files;
    for (int level = 0; level < depth; ++level) {
        for (const char* name : {"a", "z"}) {
            const std::string title = name + std::to_string(level);
            files.push_back(tree.File(title + ".gp5", tablatures ? Gp5File(title) : ""));
        }
        tree.Enter("d");
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FolderWalk, DeepTreeNeedsOnlyTheInnermostFoldersOpen) {
    TDeepTempDir dir;
    const std::vector<std::string> files = BuildDeepTree(dir.Path, 1200, false);
    TWalked walked;
    {
        TDescriptorLimit limit(TFolderWalk::OpenLevels + 4);
        walked = Walk(dir.Path);
    }
    EXPECT_EQ(walked.Failures.size(), 0u);
    EXPECT_EQ(walked.Files, files);
}

// Works as root too: the limit, not a permission, keeps the folder shut.
TEST(FolderWalk, FolderThatCannotBeOpenedIsReportedAndTheWalkGoesOn) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' runtime opens descriptors of its own (a pipe to probe memory), which a limit
    // this tight refuses; it then reports a fault that is not there.
    GTEST_SKIP() << "needs the last descriptors to itself";
#endif
    TDeepTempDir dir;
    WriteFile(dir / "a.gp5", "");
    WriteFile(dir / "one/b.gp5", "");
    WriteFile(dir / "one/two/c.gp5", "");
    WriteFile(dir / "z.gp5", "");
    TWalked walked;
    {
        TDescriptorLimit limit(2); // the root and one folder within it
        walked = Walk(dir.Path);
    }
    EXPECT_EQ(walked.Files, (std::vector<std::string>{dir / "a.gp5", dir / "one/b.gp5", dir / "z.gp5"}));
    ASSERT_EQ(walked.Failures.size(), 1u);
    EXPECT_EQ(walked.Failures[0].first, dir / "one/two");
    EXPECT_EQ(walked.Failures[0].second, EMFILE);
}

TEST(ScanWalk, DeepTreeUnderALowOpenFileLimitLosesNoFile) {
    TDeepTempDir dir;
    const std::vector<std::string> files = BuildDeepTree(dir / "tabs", 1200, true);
    TScanned scanned;
    {
        TDescriptorLimit limit(200);
        scanned = Scan(dir / "tabs", dir / "tabs.db3");
    }
    EXPECT_EQ(scanned.Errors.size(), 0u);
    EXPECT_EQ(scanned.Added, 2400);
    EXPECT_EQ(scanned.Rows, files);
}

// Folders of two-byte characters take the paths past what the catalogue holds; files whose whole
// path fits are rows under that path, the others error lines, and the count is that of the rows.
TEST(ScanWalk, PathsTheCatalogueCannotHoldAreErrorLines) {
    TDeepTempDir dir;
    std::filesystem::create_directory(dir / "tabs");
    TTreeBuilder tree(dir / "tabs");
    std::string folderName;
    for (int i = 0; i < 100; ++i)
        folderName += "é";
    while (tree.Path.size() + 1 + folderName.size() < 4000)
        tree.Enter(folderName);
    std::vector<std::string> files;
    // Whole paths of 4094 to 4100 bytes; at 4100 the two bytes of "é" stand at 4094 and 4095.
    for (size_t length : {4094, 4095, 4096, 4100}) {
        const size_t nameLength = length - tree.Path.size() - 1;
        const std::string name = std::string(nameLength - 6, 'x') + "é.gp5";
        files.push_back(tree.File(name, Gp5File("t")));
        ASSERT_EQ(files.back().size(), length);
    }
    tree.Enter(folderName);
    tree.Enter(folderName);
    files.push_back(tree.File("deep.gp5", Gp5File("deep")));

    const TScanned scanned = Scan(dir / "tabs", dir / "tabs.db3");
    EXPECT_EQ(scanned.Added, 2);
    std::vector<std::string> fitting{files[0], files[1]};
    std::sort(fitting.begin(), fitting.end());
    EXPECT_EQ(scanned.Rows, fitting);
    EXPECT_EQ(scanned.Errors.size(), 3u);
    for (size_t i = 2; i < files.size(); ++i)
        EXPECT_EQ(scanned.Errors.at(files[i]),
                  "Cannot open file \"" + files[i] + "\". " + SystemErrorText(ENAMETOOLONG));
}

// Whether every folder from the top down to folder can be searched by any user.
bool SearchableByAll(const std::filesystem::path& folder) {
    for (std::filesystem::path at = folder;; at = at.parent_path()) {
        struct stat info {};
        if (stat(at.c_str(), &info) != 0 || !(info.st_mode & S_IXOTH))
            return false;
        if (at == at.parent_path())
            return true;
    }
}

// The temporary folder when "nobody" can reach what is made in it, else /tmp.
std::filesystem::path TempFolderForAll() {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    return SearchableByAll(temp) ? temp : std::filesystem::path("/tmp");
}

// Gives the tree below and with path to user, links included.
void GiveTree(const std::string& path, uid_t uid, gid_t gid) {
    EXPECT_EQ(lchown(path.c_str(), uid, gid), 0) << path;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        EXPECT_EQ(lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
}

// Scans as an ordinary user, for whom permissions hold: as root, in a child process that has given
// the tree to "nobody" and dropped to that user first. The results come back through the catalogue
// and the exit status (the number of files added, 255 on a failure).
TScanned ScanAsOrdinaryUser(const std::string& root, const std::string& db, const std::string& tree) {
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (uid == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) {
            ADD_FAILURE() << "no user \"nobody\"";
            return {};
        }
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        EXPECT_TRUE(SearchableByAll(std::filesystem::path(tree).parent_path())) << tree;
        GiveTree(tree, uid, gid);
    }
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
                               setresuid(uid, uid, uid) != 0 || geteuid() == 0))
            _exit(255);
        TScanThread scan({root}, ttAll, db, nullptr);
        scan.Start();
        scan.WaitFor();
        _exit(scan.Failure().empty() ? std::min(scan.Added(), 254) : 255);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 255) << status;
    TScanned result;
    result.Added = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (const auto& row : Rows(db, "SELECT filename, error FROM errors"))
        result.Errors[row.at(0)] = row.at(1);
    for (const auto& row : Rows(db, "SELECT filename FROM tablatures ORDER BY filename"))
        result.Rows.push_back(row.at(0));
    return result;
}

// Permissions do not hold back root, so as root the scan runs as "nobody".
TEST(ScanWalk, FoldersWithoutReadOrSearchPermissionGetErrorLines) {
    TDeepTempDir dir(TempFolderForAll());
    const std::string root = dir / "tabs";
    WriteFile(root + "/ok.gp5", Gp5File("ok"));
    WriteFile(root + "/noread/hidden.gp5", Gp5File("hidden"));
    WriteFile(root + "/nosearch/kept.gp5", Gp5File("kept"));
    WriteFile(root + "/nosearch/inner/deeper.gp5", Gp5File("deeper"));
    ASSERT_EQ(chmod((root + "/noread").c_str(), 0300), 0);
    ASSERT_EQ(chmod((root + "/nosearch").c_str(), 0600), 0);

    const TScanned scanned = ScanAsOrdinaryUser(root, dir / "tabs.db3", dir.Path);
    const std::string denied = SystemErrorText(EACCES);
    EXPECT_EQ(scanned.Rows, std::vector<std::string>{root + "/ok.gp5"});
    EXPECT_EQ(scanned.Added, 1);
    EXPECT_EQ(
        scanned.Errors,
        (std::map<std::string, std::string>{
            {root + "/noread", "Cannot open folder \"" + root + "/noread\". " + denied},
            {root + "/nosearch/inner", "Cannot open folder \"" + root + "/nosearch/inner\". " + denied},
            {root + "/nosearch/kept.gp5", "Cannot open file \"" + root + "/nosearch/kept.gp5\". " + denied},
        }));
}

} // namespace

namespace {

// Tells when the walk of the first root begins.
struct TWalkStarted : IScanProgress {
    std::atomic<bool> Walking{false};
    void ShowProgress(const std::string&, const std::string& folder) override {
        if (!folder.empty())
            Walking = true;
    }
};

// Files of 4 GiB that hold next to nothing on disk and decode to nothing: each costs a read up to
// the scan limit. A cancel gives up the files being read and those queued.
TEST(ScanStop, CancelDoesNotWaitForTheFilesBeingRead) {
    TDeepTempDir dir;
    const std::string root = dir / "tabs";
    constexpr int Files = 400; // so many that a busy machine cannot read them all before the cancel
    for (int i = 0; i < Files; ++i) {
        const std::string path = root + "/s" + std::to_string(i) + ".gpx";
        WriteFile(path, std::string("BCFZ\x00\x00\x00\x01", 8));
        ASSERT_EQ(truncate(path.c_str(), 4ll << 30), 0);
    }
    TWalkStarted started;
    TScanThread scan({root}, ttAll, dir / "tabs.db3", &started);
    scan.Start();
    while (!started.Walking)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto cancelled = std::chrono::steady_clock::now();
    scan.Terminate();
    scan.WaitFor();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(1));
    EXPECT_EQ(scan.Failure(), "");
    EXPECT_EQ(scan.Added(), 0);
    EXPECT_LT(scan.ErrorCount(), Files);
    for (const TScanError& e : scan.Errors())
        EXPECT_EQ(e.Message, GPXScanLimitText);
}

} // namespace
