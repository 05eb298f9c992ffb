#pragma once

#include <cstddef>
#include <dirent.h>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Walks folder trees depth first, each folder's entries in directory order, with subfolders walked
// where they are met. Subfolders are opened relative to their parent, so a path longer than the
// system takes is still reached, and only the innermost OpenLevels folders stay open: a folder
// closed on the way down is opened again through its parents when the walk comes back to entries
// of its own. So the descriptors a walk holds do not grow with the depth of the tree.
//
// Thread safety: one walk at a time, on the thread that calls Walk; the callbacks run there.
class TFolderWalk {
public:
    // Whether to stop; asked before each folder and after each entry.
    using TStopped = std::function<bool()>;
    // A regular file, or an entry that may name one (a dangling link, which opening reports): its
    // name is path.substr(nameAt), within the open folder.
    using TFile =
        std::function<void(const std::shared_ptr<DIR>& folder, const std::string& path, size_t nameAt)>;
    // A folder that could not be opened or listed, with the errno value.
    using TFolderFailed = std::function<void(const std::string& path, int err)>;

    // Folders kept open along the path of the walk; enough that an ordinary tree is never reopened.
    static constexpr size_t OpenLevels = 16;

    TFolderWalk(TStopped stopped, TFile file, TFolderFailed failed);

    // Walks root. A folder walked already by this object (the same device and inode: a symbolic
    // link loop or a repeated root) is passed over.
    void Walk(const std::string& root);

private:
    struct TEntry {
        std::string Name;
        unsigned char Type;
    };
    // A folder on the path of the walk.
    struct TFrame {
        // Null while closed.
        std::shared_ptr<DIR> Dir;
        // The name in the parent; the root's is empty.
        std::string Name;
        // Length of the folder's path in Path.
        size_t PathLength = 0;
        dev_t Device = 0;
        ino_t Inode = 0;
        std::vector<TEntry> Entries;
        size_t Next = 0;
    };

    // Opens the folder at Path (name in the top frame, or the root when there is none) and lists it.
    void Enter(const std::string& name);
    // Visits the top frame's next entry; its folder is open.
    void VisitNext();
    // Opens Frames[index] again through the nearest open parent; 0 or the errno value.
    int Reopen(size_t index);

    const TStopped Stopped;
    const TFile File;
    const TFolderFailed Failed;
    std::string Path;
    std::vector<TFrame> Frames;
    std::set<std::pair<dev_t, ino_t>> Visited;
};
