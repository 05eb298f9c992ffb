#include "catalogue/FolderWalk.h"

#include "base/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder name within the folder parentFd (or AT_FDCWD), opened for listing; null with err set
// when it cannot be.
std::shared_ptr<DIR> OpenFolder(int parentFd, const char* name, struct stat& st, int& err) {
    TFileDescriptor fd(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = nullptr;
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !(dir = ::fdopendir(fd.Get()))) {
        err = errno;
        return nullptr;
    }
    fd.Release(); // the folder stream closes it
    return std::shared_ptr<DIR>(dir, [](DIR* d) { ::closedir(d); });
}

bool IsDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A root given with trailing slashes is walked without them, so entries are joined with one "/".
std::string WalkPath(std::string root) {
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

} // namespace

TFolderWalk::TFolderWalk(TStopped stopped, TFile file, TFolderFailed failed)
    : Stopped(std::move(stopped)), File(std::move(file)), Failed(std::move(failed)) {}

void TFolderWalk::Walk(const std::string& root) {
    Frames.clear();
    Path = WalkPath(root);
    Enter("");
    while (!Frames.empty()) {
        TFrame& top = Frames.back();
        if (top.Next == top.Entries.size()) {
            Frames.pop_back();
            continue;
        }
        if (!top.Dir) {
            if (const int err = Reopen(Frames.size() - 1)) {
                Path.resize(top.PathLength);
                Failed(Path, err);
                Frames.pop_back();
                continue;
            }
        }
        VisitNext();
        if (Stopped()) {
            Frames.clear();
            return;
        }
    }
}

void TFolderWalk::Enter(const std::string& name) {
    if (Stopped())
        return;
    const bool isRoot = Frames.empty();
    struct stat st {};
    int err = 0;
    const std::shared_ptr<DIR> dir = OpenFolder(isRoot ? AT_FDCWD : ::dirfd(Frames.back().Dir.get()),
                                                isRoot ? Path.c_str() : name.c_str(), st, err);
    if (!dir)
        return Failed(Path, err);
    if (!Visited.insert({st.st_dev, st.st_ino}).second)
        return;
    TFrame frame;
    frame.Dir = dir;
    frame.Name = name;
    frame.PathLength = Path.size();
    frame.Device = st.st_dev;
    frame.Inode = st.st_ino;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry)
            break;
        if (!IsDotEntry(entry->d_name))
            frame.Entries.push_back({entry->d_name, entry->d_type});
    }
    // The entries listed before a failure are still walked.
    if (errno != 0)
        Failed(Path, errno);
    Frames.push_back(std::move(frame));
    if (Frames.size() > OpenLevels)
        Frames[Frames.size() - 1 - OpenLevels].Dir.reset();
}

// Links are followed; fifos, sockets and devices are passed over without being opened.
void TFolderWalk::VisitNext() {
    TFrame& top = Frames.back();
    const TEntry& entry = top.Entries[top.Next++];
    Path.resize(top.PathLength);
    if (Path.empty() || Path.back() != '/')
        Path += '/';
    const size_t nameAt = Path.size();
    Path += entry.Name;
    unsigned char type = entry.Type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(::dirfd(top.Dir.get()), entry.Name.c_str(), &st, 0) != 0)
            type = DT_UNKNOWN; // a dangling link: opening it reports why
        else
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
    }
    if (type == DT_DIR)
        Enter(std::string(entry.Name)); // a copy: entering moves the frames
    else if (type == DT_REG || type == DT_UNKNOWN)
        File(top.Dir, Path, nameAt);
}

// The closed frames from the nearest open one (or the root) down to index are opened in turn, each
// within the one before, which closes again when it lies outside the innermost levels. A folder
// that is no longer the one listed (replaced meanwhile) counts as missing.
int TFolderWalk::Reopen(size_t index) {
    size_t from = index;
    while (from > 0 && !Frames[from - 1].Dir)
        --from;
    for (size_t k = from; k <= index; ++k) {
        TFrame& frame = Frames[k];
        const std::string rootPath = k == 0 ? Path.substr(0, frame.PathLength) : std::string();
        struct stat st {};
        int err = 0;
        std::shared_ptr<DIR> dir = OpenFolder(k == 0 ? AT_FDCWD : ::dirfd(Frames[k - 1].Dir.get()),
                                              k == 0 ? rootPath.c_str() : frame.Name.c_str(), st, err);
        if (!dir)
            return err;
        if (st.st_dev != frame.Device || st.st_ino != frame.Inode)
            return ENOENT;
        frame.Dir = std::move(dir);
        if (k > 0 && k - 1 + OpenLevels < Frames.size())
            Frames[k - 1].Dir.reset();
    }
    return 0;
}
