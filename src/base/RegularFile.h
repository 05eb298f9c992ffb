#pragma once

#include <cstddef>
#include <string>

// What ReadRegularFile found at a path.
struct TRegularFileRead {
    enum TStatus { Read, Missing, NotRegular, TooLarge, Failed } Status = Read;
    std::string Text; // the whole file when Read
    int Error = 0;    // errno when Failed
};

// Reads a regular file of at most limit bytes whole. Its type is checked before the open and on what
// was opened, and the open never waits, so a pipe, a device or a
// folder in the file's place is refused by its type instead of blocking or filling memory; a file
// that grows past limit while it is read is TooLarge. No file there (ENOENT, or a file in a folder's
// place) is Missing.
TRegularFileRead ReadRegularFile(const std::string& path, size_t limit);
