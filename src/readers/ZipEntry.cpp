#include "readers/ZipEntry.h"

#include "readers/TabInfo.h"
#include "readers/TabRead.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t EndSignature = 0x06054b50;
constexpr uint32_t Zip64EndSignature = 0x06064b50;
constexpr uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr uint32_t DirectorySignature = 0x02014b50;
constexpr uint32_t LocalSignature = 0x04034b50;
constexpr size_t EndSize = 22, Zip64EndSize = 56, Zip64LocatorSize = 20;
constexpr size_t DirectoryRecordSize = 46, LocalHeaderSize = 30;
// Most archives keep their directory within this much of their end, so one read finds both.
constexpr size_t FirstTailRead = 4096;
// The local header and the start of the data: enough for most headers of a score.
constexpr size_t FirstDataRead = 1024;

constexpr uint16_t FlagEncrypted = 1;
constexpr uint16_t MethodStored = 0, MethodDeflated = 8;

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Le64(const uint8_t* p) {
    return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
}

[[noreturn]] void Broken(const char* message) {
    throw ETabError(message);
}

// The last bytes of an archive: at first a few KiB in a buffer of its own, then up to ZipTailLimit.
class TTail {
public:
    // Reads the last count bytes (at most ZipTailLimit), or the whole archive when it is smaller.
    void Read(TTabStream& archive, size_t count) {
        const uint64_t size = archive.Size();
        Length = static_cast<size_t>(std::min<uint64_t>(size, count));
        Start = size - Length;
        uint8_t* into = Small;
        if (Length > sizeof Small) {
            Large.resize(Length);
            into = Large.data();
        }
        ReadExactAt(archive, Start, into, Length, "Cannot read the end of the Zip archive");
        Bytes = into;
    }
    // The position of the last end record whose comment fits in the bytes read, or -1.
    ptrdiff_t FindEndRecord() const {
        if (Length < EndSize)
            return -1;
        for (size_t i = Length - EndSize + 1; i-- > 0;)
            if (Le32(Bytes + i) == EndSignature && i + EndSize + Le16(Bytes + i + 20) <= Length)
                return static_cast<ptrdiff_t>(i);
        return -1;
    }
    const uint8_t* Bytes = nullptr;
    size_t Length = 0;
    uint64_t Start = 0; // where the bytes begin in the archive

private:
    uint8_t Small[FirstTailRead];
    std::vector<uint8_t> Large;
};

// The inflater of the thread, kept from one entry to the next so that its state and window are
// allocated once; released when the thread ends.
struct TThreadInflater {
    z_stream Z{};
    bool Ready = false;
    bool InUse = false;
    ~TThreadInflater() {
        if (Ready)
            inflateEnd(&Z);
    }
};
thread_local TThreadInflater ThreadInflater;

struct TDirectory {
    uint64_t Offset = 0;
    uint64_t Size = 0;
};

// Where the directory lies by the Zip64 end record, which a locator just before the end record names.
TDirectory Zip64Directory(TTabStream& archive, const uint8_t* tail, size_t end) {
    if (end < Zip64LocatorSize || Le32(&tail[end - Zip64LocatorSize]) != Zip64LocatorSignature)
        Broken("Broken Zip64 end record");
    uint8_t record[Zip64EndSize];
    ReadExactAt(archive, Le64(&tail[end - Zip64LocatorSize + 8]), record, sizeof record,
                "Broken Zip64 end record");
    if (Le32(record) != Zip64EndSignature)
        Broken("Broken Zip64 end record");
    return {Le64(record + 48), Le64(record + 40)};
}

// The sizes and offset a Zip64 extra field holds for the fields of the record that are all ones.
void ApplyZip64Extra(const uint8_t* extra, size_t length, TZipEntry& e, bool sizeMax, bool compressedMax,
                     bool offsetMax) {
    for (size_t i = 0; i + 4 <= length;) {
        const uint16_t id = Le16(extra + i), size = Le16(extra + i + 2);
        const uint8_t* field = extra + i + 4;
        if (i + 4 + size > length)
            break;
        if (id == 1) {
            size_t at = 0;
            for (auto [wanted, value] :
                 {std::pair{sizeMax, &e.Size}, std::pair{compressedMax, &e.CompressedSize},
                  std::pair{offsetMax, &e.LocalHeader}})
                if (wanted) {
                    if (at + 8 > size)
                        Broken("Broken Zip64 field in the Zip directory");
                    *value = Le64(field + at);
                    at += 8;
                }
            return;
        }
        i += 4 + size;
    }
    if (sizeMax || compressedMax || offsetMax)
        Broken("Broken Zip64 field in the Zip directory");
}

// The record of the entry called name in the directory's bytes, which are complete.
bool FindInDirectory(const uint8_t* p, size_t size, std::string_view name, TZipEntry& e) {
    for (size_t i = 0; i + DirectoryRecordSize <= size;) {
        const uint8_t* r = p + i;
        if (Le32(r) != DirectorySignature)
            Broken("Broken Zip directory");
        const size_t nameLength = Le16(r + 28), extraLength = Le16(r + 30), commentLength = Le16(r + 32);
        const size_t next = i + DirectoryRecordSize + nameLength + extraLength + commentLength;
        if (next > size)
            Broken("Broken Zip directory");
        if (std::string_view(reinterpret_cast<const char*>(r + DirectoryRecordSize), nameLength) == name) {
            e.Flags = Le16(r + 8);
            e.Method = Le16(r + 10);
            const uint32_t compressed = Le32(r + 20), uncompressed = Le32(r + 24), offset = Le32(r + 42);
            e.CompressedSize = compressed;
            e.Size = uncompressed;
            e.LocalHeader = offset;
            ApplyZip64Extra(r + DirectoryRecordSize + nameLength, extraLength, e, uncompressed == UINT32_MAX,
                            compressed == UINT32_MAX, offset == UINT32_MAX);
            return true;
        }
        i = next;
    }
    return false;
}

} // namespace

TZipEntry FindZipEntry(TTabStream& archive, std::string_view name) {
    TTail tail;
    tail.Read(archive, FirstTailRead);
    ptrdiff_t end = tail.FindEndRecord();
    if (end < 0 && tail.Start > 0) {
        tail.Read(archive, ZipTailLimit);
        end = tail.FindEndRecord();
    }
    if (end < 0)
        Broken("No Zip end record: not a Zip archive, or a truncated one");
    const uint8_t* record = tail.Bytes + end;
    TDirectory dir{Le32(record + 16), Le32(record + 12)};
    if (dir.Offset == UINT32_MAX || dir.Size == UINT32_MAX || Le16(record + 10) == UINT16_MAX)
        dir = Zip64Directory(archive, tail.Bytes, static_cast<size_t>(end));
    const uint64_t endAt = tail.Start + static_cast<uint64_t>(end);
    if (dir.Offset > endAt || dir.Size > endAt - dir.Offset)
        Broken("The Zip directory lies outside the archive");
    if (dir.Size > ZipDirectoryLimit)
        Broken("The Zip directory is larger than 1 MiB");
    // Usually the directory is in the tail already read.
    std::vector<uint8_t> own;
    const uint8_t* bytes;
    if (dir.Offset >= tail.Start) {
        bytes = tail.Bytes + (dir.Offset - tail.Start);
    } else {
        own.resize(dir.Size);
        ReadExactAt(archive, dir.Offset, own.data(), own.size(), "Cannot read the Zip directory");
        bytes = own.data();
    }
    TZipEntry entry;
    if (!FindInDirectory(bytes, dir.Size, name, entry))
        throw ETabError("No " + std::string(name) + " in the Zip archive");
    return entry;
}

TZipEntryStream::TZipEntryStream(TTabStream& archive, const TZipEntry& entry, std::string_view name,
                                 size_t inputLimit, const char* limitText)
    : Archive(archive), Entry(entry), LimitText(limitText) {
    if (entry.Flags & FlagEncrypted)
        Broken("The Zip entry is encrypted");
    if (entry.Method != MethodStored && entry.Method != MethodDeflated)
        Broken("The Zip entry is compressed by a method other than Deflate");
    // The local header, its name and extra field, and the first of the data in one read.
    const size_t got = Archive.ReadAt(entry.LocalHeader, In, FirstDataRead);
    if (got < LocalHeaderSize || Le32(In) != LocalSignature)
        Broken("Broken Zip local header");
    const size_t headerSize = LocalHeaderSize + Le16(In + 26) + Le16(In + 28);
    if (Le16(In + 8) != entry.Method || Le16(In + 26) != name.size() || headerSize > got ||
        std::memcmp(In + LocalHeaderSize, name.data(), name.size()) != 0)
        Broken("Broken Zip local header");
    const uint64_t dataStart = entry.LocalHeader + headerSize;
    if (dataStart > Archive.Size() || entry.CompressedSize > Archive.Size() - dataStart)
        Broken("The Zip entry runs past the end of the archive");
    InLeft = entry.CompressedSize;
    if (InLeft > inputLimit) {
        InLeft = inputLimit;
        LimitCut = true;
    }
    InCur = In + headerSize;
    const size_t first = static_cast<size_t>(std::min<uint64_t>(got - headerSize, InLeft));
    InEnd = InCur + first;
    InLeft -= first;
    InPos = dataStart + first;
    if (entry.Method == MethodDeflated)
        TakeInflater();
}

TZipEntryStream::~TZipEntryStream() {
    if (OwnsZ)
        inflateEnd(Z);
    else if (Z)
        ThreadInflater.InUse = false;
}

void TZipEntryStream::TakeInflater() {
    TThreadInflater& shared = ThreadInflater;
    if (!shared.InUse) {
        if (!shared.Ready) {
            if (inflateInit2(&shared.Z, -MAX_WBITS) != Z_OK)
                throw std::bad_alloc();
            shared.Ready = true;
        } else if (inflateReset(&shared.Z) != Z_OK) {
            throw std::bad_alloc();
        }
        shared.InUse = true;
        Z = &shared.Z;
        return;
    }
    if (inflateInit2(&OwnZ, -MAX_WBITS) != Z_OK)
        throw std::bad_alloc();
    OwnsZ = true;
    Z = &OwnZ;
}

bool TZipEntryStream::FillInput() {
    if (InCur != InEnd)
        return true;
    if (InLeft == 0) {
        if (LimitCut)
            Broken(LimitText);
        return false;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof In, InLeft));
    ReadExactAt(Archive, InPos, In, n, "The Zip entry runs past the end of the archive");
    InCur = In;
    InEnd = In + n;
    InPos += n;
    InLeft -= n;
    return true;
}

size_t TZipEntryStream::Read(void* buffer, size_t count) {
    if (Ended || count == 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    const size_t n = Entry.Method == MethodStored ? ReadStored(out, count) : ReadDeflated(out, count);
    OutPos += n;
    return n;
}

size_t TZipEntryStream::ReadStored(uint8_t* out, size_t count) {
    if (!FillInput()) {
        Ended = true;
        return 0;
    }
    const size_t n = std::min(count, static_cast<size_t>(InEnd - InCur));
    std::memcpy(out, InCur, n);
    InCur += n;
    return n;
}

// Inflates until some output is there or the data ends. Each round is bounded by count and by one input
// block, so the stop is looked at once per round.
size_t TZipEntryStream::ReadDeflated(uint8_t* out, size_t count) {
    z_stream& z = *Z;
    z.next_out = out;
    z.avail_out = static_cast<uInt>(std::min(count, ZipOutputRun));
    const uInt wanted = z.avail_out;
    while (z.avail_out == wanted) {
        if (!FillInput())
            Broken("The compressed Zip entry ends early");
        CheckStop();
        z.next_in = const_cast<Bytef*>(InCur);
        z.avail_in = static_cast<uInt>(InEnd - InCur);
        const int result = inflate(&z, Z_NO_FLUSH);
        InCur = InEnd - z.avail_in;
        if (result == Z_STREAM_END) {
            Ended = true;
            break;
        }
        if (result != Z_OK && result != Z_BUF_ERROR)
            Broken("Broken compressed data in the Zip entry");
    }
    return wanted - z.avail_out;
}
