/*
 * Creates a catalogue under a hidden per-process name and renames it to the target on Place. The
 * constructor activates this only when nothing is at the target, first removing leftovers of dead
 * processes and any earlier scratch file of this process. The destructor and Abandon delete the
 * scratch file and its journal unless Place has succeeded.
 */
#include "catalogue/NewCatalogueFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char JournalSuffix[] = "-journal";

// The process number of a name "PREFIX<digits>" or "PREFIX<digits>-journal"; 0 for any other name.
pid_t LeftoverOwner(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix)
        return 0;
    std::string_view digits = name.substr(prefix.size());
    // For ".cat.new-4711-journal" with prefix ".cat.new-", the digits "4711-journal" lose the
    // suffix and give 4711.
    if (digits.size() > sizeof JournalSuffix - 1 &&
        digits.substr(digits.size() - (sizeof JournalSuffix - 1)) == JournalSuffix)
        digits.remove_suffix(sizeof JournalSuffix - 1);
    // At most nine digits, so the accumulated value stays within pid_t's range.
    if (digits.empty() || digits.size() > 9)
        return 0;
    pid_t pid = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

} // namespace

TNewCatalogueFile::TNewCatalogueFile(std::string target) : Target(std::move(target)) {
    struct stat st {};
    // An existing entry or any lstat error other than ENOENT leaves the object inactive, so writes
    // go to the target.
    if (Target.empty() || Target.back() == '/' || ::lstat(Target.c_str(), &st) == 0 || errno != ENOENT)
        return;
    const size_t slash = Target.rfind('/');
    Folder = slash == std::string::npos ? "." : slash == 0 ? "/" : Target.substr(0, slash);
    const std::string name = slash == std::string::npos ? Target : Target.substr(slash + 1);
    Prefix = "." + name + ".new-";
    Scratch =
        (slash == std::string::npos ? "" : Target.substr(0, slash + 1)) + Prefix + std::to_string(::getpid());
    IsActive = true;
    RemoveLeftovers();
    RemoveScratch();
}

TNewCatalogueFile::~TNewCatalogueFile() {
    if (IsActive)
        RemoveScratch();
}

void TNewCatalogueFile::Abandon() {
    if (IsActive)
        RemoveScratch();
    IsActive = false;
}

bool TNewCatalogueFile::Place() {
    if (!IsActive)
        return true;
    // On failure the object stays active, so the destructor still removes the scratch file.
    if (std::rename(Scratch.c_str(), Target.c_str()) != 0)
        return false;
    IsActive = false;
    return true;
}

void TNewCatalogueFile::RemoveScratch() const {
    ::unlink(Scratch.c_str());
    ::unlink((Scratch + JournalSuffix).c_str());
}

// Only files of this naming whose process no longer runs: another scan may be writing its own.
void TNewCatalogueFile::RemoveLeftovers() const {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(Folder.c_str()), ::closedir);
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir.get())) {
        const pid_t owner = LeftoverOwner(entry->d_name, Prefix);
        // Signal 0 only probes; ESRCH means no such process, while EPERM keeps another user's
        // file.
        if (owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
    }
}
