/*
 * Finds the data folder from the executable's location, computed once per run.
 */
#include "base/DataFolder.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string ExecutableFolder() {
    std::error_code ec;
    // On Linux this link names the executable; if it cannot be read, the working folder stands in.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec).string() : exe.parent_path().string();
}

std::string DataFolderFor(const std::string& exeFolder) {
    const fs::path folder(exeFolder);
    std::error_code ec;
    if (fs::is_regular_file(folder / "default.ini", ec))
        return folder.string();
    // For example "/usr/bin" gives "/usr/share/quiravel".
    return (folder / ".." / "share" / "quiravel").lexically_normal().string();
}

std::string DataFolder() {
    // The executable does not move while it runs.
    static const std::string folder = DataFolderFor(ExecutableFolder());
    return folder;
}
