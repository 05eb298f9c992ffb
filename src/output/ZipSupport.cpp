#include "output/ZipSupport.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// Hands a write handle to zipClose with no global comment; the handle owners below call it when
// they release.
void TZipCloser::operator()(void* zip) const noexcept {
    zipClose(zip, nullptr);
}

void TUnzCloser::operator()(void* unz) const noexcept {
    unzClose(unz);
}

// Returns the fields packed as the MS-DOS format lays them out. tm_year counts from 1900, so
// subtracting 80 gives the format's year offset; offsets above 127 do not fit in seven bits, so
// every later time clamps to the largest value. Seconds are halved, so 59 is stored as 29.
uint32_t ZipDosTime(time_t t) {
    struct tm local {};
    if (!::localtime_r(&t, &local) || local.tm_year < 80)
        return (1u << 21) | (1u << 16); // 1980-01-01 00:00, the earliest the format holds
    if (local.tm_year > 207)
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    return (uint32_t(local.tm_year - 80) << 25) | (uint32_t(local.tm_mon + 1) << 21) |
           (uint32_t(local.tm_mday) << 16) | (uint32_t(local.tm_hour) << 11) | (uint32_t(local.tm_min) << 5) |
           uint32_t(local.tm_sec / 2);
}

// For example, a regular file with mode 0644 gives 0x81A40000 and no low bits. A file with mode
// 0444 also sets the read-only bit 0x01.
unsigned long ZipExternalAttributes(mode_t mode) {
    unsigned long dos = 0;
    if (!(mode & S_IWUSR))
        dos |= 0x01;
    if (S_ISDIR(mode))
        dos |= 0x10;
    return (static_cast<unsigned long>(mode & 0xFFFF) << 16) | dos;
}

std::vector<unsigned char> ZipTimeExtraField(time_t t) {
    // A time before the epoch, or one beyond 32 bits, yields no field at all.
    if (t < 0 || static_cast<unsigned long long>(t) > 0xFFFFFFFFull)
        return {};
    const uint32_t v = static_cast<uint32_t>(t);
    // Header 0x5455, 5 data bytes: flags (bit 0: modification time present), the time.
    return {0x55, 0x54, 5, 0, 1, uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Example: "./a/../b//c.gp5" leaves the parts b and c.gp5, giving "b/c.gp5", or "c.gp5" without
// dirs. In "../x", the ".." at the top is dropped, giving "x".
std::string ZipEntryName(std::string_view path, bool preserveDirs) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Uses <= so that the text after the last slash, or the whole path when it has no slash, is
    // visited as a part.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (parts.empty())
        return {};
    if (!preserveDirs)
        return path.ends_with('/') ? std::string() : std::string(parts.back());
    std::string name;
    for (std::string_view part : parts) {
        if (!name.empty())
            name += '/';
        name += part;
    }
    return name;
}

// Example: "a/b/c.gp5" gives "a/" then "a/b/". A name with no slash needs no folders.
std::vector<std::string> ZipFolderEntries(std::string_view entryName) {
    std::vector<std::string> folders;
    for (size_t at = entryName.find('/'); at != std::string_view::npos; at = entryName.find('/', at + 1))
        folders.emplace_back(entryName.substr(0, at + 1));
    return folders;
}
