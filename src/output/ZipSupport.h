#pragma once

// Pieces shared by the Zip archive code: handle owners, attribute and
// time encoding, and the raw copy of entries between archives. Not for use outside src/output.

#include "base/FileDescriptor.h"
#include "base/SystemError.h"
#include "output/SiblingTemp.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unordered_set>
#include <vector>

struct TZipCloser {
    void operator()(void* zip) const noexcept;
};
struct TUnzCloser {
    void operator()(void* unz) const noexcept;
};
using TZipHandle = std::unique_ptr<void, TZipCloser>;
using TUnzHandle = std::unique_ptr<void, TUnzCloser>;

// Version made by: Unix host (3), format version 2.0.
constexpr unsigned long ZipMadeByUnix = (3ul << 8) | 20ul;
// General purpose flag: names and comments are UTF-8.
constexpr unsigned long ZipUtf8Flag = 0x0800;
// MS-DOS date and time of t in local time, clamped to the range the format holds.
uint32_t ZipDosTime(time_t t);
// External attributes: the Unix mode in the high half, the MS-DOS read-only and folder bits low.
unsigned long ZipExternalAttributes(mode_t mode);
// The "UT" extra field with the modification time in UTC; empty when t does not fit.
std::vector<unsigned char> ZipTimeExtraField(time_t t);

// Names of the entries of an open archive, in order; false when its directory cannot be read or
// an entry cannot be carried over raw, with that entry's name in badEntry.
bool ReadZipEntryNames(void* unz, std::vector<std::string>& names, std::string& badEntry);
// The archive comment, empty when there is none.
std::string ReadZipComment(void* unz);
// Copies every entry of from whose name is not in skip into to, compressed bytes unchanged.
bool CopyZipEntries(void* from, void* to, const std::unordered_set<std::string>& skip, std::string& error);
