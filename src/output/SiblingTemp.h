#pragma once

#include <string>

#include "base/FileDescriptor.h"

// Files that are never written in place: the new content goes into a temporary file in the
// target's folder, which is renamed over the target once complete, so the target holds either its
// earlier content or the new one in full.
//
// The temporary file is named ".<target name>.part-<8 letters or digits>" and holds an exclusive
// lock (flock) while it is open. A run that is killed leaves it behind unlocked; Create removes
// such files of that target, and only files of exactly that naming, before it makes its own.

class TSiblingTemp {
public:
    TSiblingTemp() = default;
    // Removes the file unless MoveOver put it in the target's place.
    ~TSiblingTemp() { Remove(); }
    TSiblingTemp(const TSiblingTemp&) = delete;
    TSiblingTemp& operator=(const TSiblingTemp&) = delete;

    // Creates the file beside target (a path as ResolveTarget gives it). Refused, with the
    // system's reason in error, when target exists and is no regular file or may not be written to.
    bool Create(const std::string& target, std::string& error);
    const std::string& Path() const { return Name; }
    int Fd() const { return File.Get(); }
    // Flushes the file to disk, gives it the target's permissions when the target exists, renames
    // it over the target and flushes the folder. On failure the file stays until Remove.
    bool MoveOver(const std::string& target, std::string& error);
    void Remove() noexcept;

private:
    std::string Name;
    TFileDescriptor File;
};

// The path to write for target: a symbolic link is followed, so the link itself stays.
std::string ResolveTarget(const std::string& target);

// True when fileName (no folder) is a temporary file of the naming above for a target named
// targetName (no folder).
bool IsSiblingTempName(const std::string& fileName, const std::string& targetName);

// Removes the temporary files of target that no run holds any more (their lock is free); files of
// another owner, of another naming, or that are not regular files are left alone.
void RemoveStaleSiblingTemps(const std::string& target);
