#pragma once

// Builds Zip archives in memory for tests, fuzz seeds and benchmarks: entries stored or deflated,
// with or without data descriptors, in the order given; and Guitar Pro 7 files made of them.

#include "BcfzEncoder.h"

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace zipimage {

struct Entry {
    std::string Name;
    std::string Data;
    bool Deflated = true;
    // Sizes and CRC follow the data instead of standing in the local header.
    bool Descriptor = false;
};

struct Image {
    std::string Bytes;
    std::vector<size_t> Local;   // each entry's local header
    std::vector<size_t> Central; // each entry's directory record
    size_t Directory = 0;
    size_t End = 0; // the end record
};

inline std::string RawDeflate(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// Overwrites the 16- or 32-bit field at offset.
inline void Patch16(std::string& s, size_t offset, uint32_t v) {
    std::string b;
    Put16(b, v);
    s.replace(offset, 2, b);
}
inline void Patch32(std::string& s, size_t offset, uint32_t v) {
    std::string b;
    Put32(b, v);
    s.replace(offset, 4, b);
}

// With zip64, the directory's records and the end record hold all-ones sizes and offsets, and the
// values stand in Zip64 extra fields and a Zip64 end record.
inline Image Build(const std::vector<Entry>& entries, const std::string& comment = {}, bool zip64 = false) {
    Image image;
    std::string directory;
    for (const Entry& e : entries) {
        const std::string data = e.Deflated ? RawDeflate(e.Data) : e.Data;
        const auto crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.Data.data()), static_cast<uInt>(e.Data.size())));
        const uint16_t flags = e.Descriptor ? 8 : 0, method = e.Deflated ? 8 : 0;
        const auto offset = static_cast<uint32_t>(image.Bytes.size());
        image.Local.push_back(image.Bytes.size());
        std::string& b = image.Bytes;
        Put32(b, 0x04034b50);
        Put16(b, 20);
        Put16(b, flags);
        Put16(b, method);
        Put32(b, 0x5A210000); // a time and date in 2025
        Put32(b, e.Descriptor ? 0 : crc);
        Put32(b, e.Descriptor ? 0 : static_cast<uint32_t>(data.size()));
        Put32(b, e.Descriptor ? 0 : static_cast<uint32_t>(e.Data.size()));
        Put16(b, static_cast<uint32_t>(e.Name.size()));
        Put16(b, 0);
        b += e.Name + data;
        if (e.Descriptor) {
            Put32(b, 0x08074b50);
            Put32(b, crc);
            Put32(b, static_cast<uint32_t>(data.size()));
            Put32(b, static_cast<uint32_t>(e.Data.size()));
        }
        std::string& d = directory;
        image.Central.push_back(d.size()); // made absolute below
        Put32(d, 0x02014b50);
        Put16(d, 20);
        Put16(d, 20);
        Put16(d, flags);
        Put16(d, method);
        Put32(d, 0x5A210000);
        Put32(d, crc);
        Put32(d, zip64 ? UINT32_MAX : static_cast<uint32_t>(data.size()));
        Put32(d, zip64 ? UINT32_MAX : static_cast<uint32_t>(e.Data.size()));
        Put16(d, static_cast<uint32_t>(e.Name.size()));
        Put16(d, zip64 ? 28 : 0);
        Put16(d, 0);
        Put16(d, 0);
        Put16(d, 0);
        Put32(d, 0);
        Put32(d, zip64 ? UINT32_MAX : offset);
        d += e.Name;
        if (zip64) {
            Put16(d, 1);
            Put16(d, 24);
            for (const uint64_t v : {uint64_t{e.Data.size()}, uint64_t{data.size()}, uint64_t{offset}}) {
                Put32(d, static_cast<uint32_t>(v));
                Put32(d, static_cast<uint32_t>(v >> 32));
            }
        }
    }
    image.Directory = image.Bytes.size();
    for (size_t& c : image.Central)
        c += image.Directory;
    image.Bytes += directory;
    std::string& b = image.Bytes;
    if (zip64) {
        const auto zip64End = static_cast<uint32_t>(b.size());
        Put32(b, 0x06064b50);
        Put32(b, 44); // the record's size after this field
        Put32(b, 0);
        Put16(b, 45);
        Put16(b, 45);
        Put32(b, 0);
        Put32(b, 0);
        for (const uint64_t v : {uint64_t{entries.size()}, uint64_t{entries.size()},
                                 uint64_t{directory.size()}, uint64_t{image.Directory}}) {
            Put32(b, static_cast<uint32_t>(v));
            Put32(b, static_cast<uint32_t>(v >> 32));
        }
        Put32(b, 0x07064b50);
        Put32(b, 0);
        Put32(b, zip64End);
        Put32(b, 0);
        Put32(b, 1);
    }
    image.End = b.size();
    Put32(b, 0x06054b50);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, zip64 ? 0xFFFF : static_cast<uint32_t>(entries.size()));
    Put16(b, zip64 ? 0xFFFF : static_cast<uint32_t>(entries.size()));
    Put32(b, zip64 ? UINT32_MAX : static_cast<uint32_t>(directory.size()));
    Put32(b, zip64 ? UINT32_MAX : static_cast<uint32_t>(image.Directory));
    Put16(b, static_cast<uint32_t>(comment.size()));
    b += comment;
    return image;
}

// Bytes that deflate hardly at all, like compressed audio.
inline std::string Noise(size_t size, uint32_t seed = 1) {
    std::string s(size, '\0');
    for (char& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 23);
    }
    return s;
}

// A score document the way Guitar Pro 7 and 8 write it: their version, then the score header.
inline std::string Gp7ScoreXml(const GpifScore& s, const std::string& extra = {}) {
    std::string xml = GpifScoreXml(s, extra);
    const size_t at = xml.find("6.1.9");
    return xml.replace(at, 5, "7");
}

// The entries of a Guitar Pro 7 or 8 file in the order it writes them (sorted by name), the score
// deflated and, with audioSize, a recording stored before it.
inline std::vector<Entry> Gp7Entries(const std::string& scoreXml, size_t audioSize = 0,
                                     bool descriptors = true) {
    std::vector<Entry> entries;
    if (audioSize > 0)
        entries.push_back({"Content/Assets/1c9e7b43.ogg", Noise(audioSize), false, descriptors});
    entries.push_back(
        {"Content/BinaryStylesheet", Noise(1500, 7) + std::string(6000, '\0'), true, descriptors});
    entries.push_back({"Content/LayoutConfiguration", std::string(40, '\x01'), true, descriptors});
    entries.push_back({"Content/PartConfiguration", std::string(24, '\0'), true, descriptors});
    entries.push_back({"Content/Preferences.json", "{\"audio\": {}}", true, descriptors});
    entries.push_back({"Content/score.gpif", scoreXml, true, descriptors});
    entries.push_back({"VERSION", "7.0", true, descriptors});
    entries.push_back({"meta.json", "{\"Version\":\"8.1.3\"}", true, descriptors});
    return entries;
}

} // namespace zipimage
