#pragma once

#include <string>

// A catalogue that does not exist yet is written under a hidden name in its folder
// (".NAME.new-PID") and renamed to its own name once it is committed, so that a scan that dies
// before its commit leaves no catalogue rather than an empty one that nothing can open. Such
// files of processes that are gone are removed when the next catalogue of that name is made.
//
// Thread safety: none; one thread uses an object.
class TNewCatalogueFile {
public:
    // Active only when nothing (not even a dangling link) is at target.
    explicit TNewCatalogueFile(std::string target);
    // Removes the hidden file and its journal unless it was placed.
    ~TNewCatalogueFile();
    TNewCatalogueFile(const TNewCatalogueFile&) = delete;
    TNewCatalogueFile& operator=(const TNewCatalogueFile&) = delete;

    bool Active() const { return IsActive; }
    // The hidden name to write to while Active.
    const std::string& Path() const { return Scratch; }
    // Writes go to the target itself after all; Place then does nothing.
    void Abandon();
    // Renames the committed and closed file to the target; true when not Active.
    bool Place();

private:
    void RemoveScratch() const;
    void RemoveLeftovers() const;

    std::string Target, Folder, Prefix, Scratch;
    bool IsActive = false;
};
