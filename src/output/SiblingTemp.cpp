#include "output/SiblingTemp.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/SystemError.h"
#include "base/Translate.h"

namespace {

constexpr const char* PartMark = ".part-";
constexpr size_t SuffixLength = 8;
constexpr const char SuffixDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string RandomSuffix() {
    static thread_local std::mt19937 rng{std::random_device{}()};
    std::string suffix;
    for (size_t i = 0; i < SuffixLength; ++i)
        suffix += SuffixDigits[rng() % 36];
    return suffix;
}

std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

void SyncFolder(const std::string& folder) {
    TFileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen())
        ::fsync(dir.Get()); // the rename is done; a failure here cannot undo it
}

struct TDirCloser {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

// Removes folder/name when it is still a stale temporary file of ours: a regular file of this user
// whose lock nobody holds, and the very file that was locked.
void RemoveIfStale(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid())
        return;
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat locked {};
    if (!file.IsOpen() || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(file.Get(), &locked) != 0)
        return;
    if (::lstat(path.c_str(), &seen) == 0 && seen.st_dev == locked.st_dev && seen.st_ino == locked.st_ino)
        ::unlink(path.c_str());
}

} // namespace

bool IsSiblingTempName(const std::string& fileName, const std::string& targetName) {
    const std::string head = "." + targetName + PartMark;
    if (targetName.empty() || fileName.size() != head.size() + SuffixLength || !fileName.starts_with(head))
        return false;
    const std::string_view digits(SuffixDigits, 36);
    for (size_t i = head.size(); i < fileName.size(); ++i)
        if (digits.find(fileName[i]) == std::string_view::npos)
            return false;
    return true;
}

void RemoveStaleSiblingTemps(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::string base = std::filesystem::path(target).filename().string();
    std::unique_ptr<DIR, TDirCloser> dir(::opendir(folder.c_str()));
    if (!dir || base.empty())
        return;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (IsSiblingTempName(name, base))
            RemoveIfStale(folder, name);
    }
}

bool TSiblingTemp::Create(const std::string& target, std::string& error) {
    Remove();
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            error = Tr("It is not a file.");
            return false;
        }
        // The rename would replace a file that may not be written to; refuse it as a write would.
        if (::access(target.c_str(), W_OK) != 0) {
            error = SystemErrorText(errno);
            return false;
        }
    }
    RemoveStaleSiblingTemps(target);
    const std::string folder = FolderOf(target);
    const std::string base = std::filesystem::path(target).filename().string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/." + base + PartMark + RandomSuffix();
        // 0666 lets the umask decide the permissions of a new file.
        TFileDescriptor file(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!file.IsOpen() && errno == EEXIST)
            continue;
        if (!file.IsOpen())
            break;
        // Marks the file as in use; only a file system without locks refuses, and then it goes unmarked.
        ::flock(file.Get(), LOCK_EX | LOCK_NB);
        File = std::move(file);
        Name = std::move(name);
        return true;
    }
    error = SystemErrorText(errno);
    return false;
}

bool TSiblingTemp::MoveOver(const std::string& target, std::string& error) {
    struct stat st {};
    bool ok = ::fsync(File.Get()) == 0;
    if (ok && ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ok = ::fchmod(File.Get(), st.st_mode & 07777) == 0;
    // Renamed while still open and locked, so that no other run takes it for a stale one.
    if (ok)
        ok = ::rename(Name.c_str(), target.c_str()) == 0;
    if (!ok) {
        error = SystemErrorText(errno);
        return false;
    }
    Name.clear();
    File.Reset(); // flushed already: a failing close cannot lose anything
    SyncFolder(FolderOf(target));
    return true;
}

void TSiblingTemp::Remove() noexcept {
    if (!Name.empty())
        ::unlink(Name.c_str());
    File.Reset();
    Name.clear();
}

std::string ResolveTarget(const std::string& target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return target;
    char resolved[PATH_MAX];
    return ::realpath(target.c_str(), resolved) ? std::string(resolved) : target;
}
