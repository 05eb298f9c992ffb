#pragma once

#include "readers/TabStream.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <zlib.h>

// Where an entry of a Zip archive lies, as its central directory record tells.
struct TZipEntry {
    uint16_t Flags = 0;
    uint16_t Method = 0;
    uint64_t CompressedSize = 0;
    uint64_t Size = 0;
    uint64_t LocalHeader = 0;
};

// How much of an archive the search for an entry reads at most: its end (the end record with the
// longest comment) and its central directory.
constexpr size_t ZipTailLimit = 65536 + 22;
constexpr size_t ZipDirectoryLimit = 1u << 20;
constexpr size_t ZipOutputRun = 1024;

// Finds the entry called name through the archive's central directory, reading only the archive's
// end and its directory. Raises ETabError when the archive or its directory is broken, holds no such
// entry, or is larger than the limits above.
TZipEntry FindZipEntry(TTabStream& archive, std::string_view name);

// The uncompressed bytes of a stored or deflated entry, read and inflated only as far as the reads
// reach, at most ZipOutputRun bytes a read, so a reader that finds what it wants early stops early. At most
// inputLimit bytes of the entry's data are read, and a read that needs more fails with limitText; the read
// position is the count of uncompressed bytes delivered.
class TZipEntryStream : public TTabStream {
public:
    // Checks the entry's local header against entry; raises ETabError for an encrypted entry, an
    // unknown method, a header that does not match or data that would run past the archive's end.
    TZipEntryStream(TTabStream& archive, const TZipEntry& entry, std::string_view name, size_t inputLimit,
                    const char* limitText);
    ~TZipEntryStream() override;
    TZipEntryStream(const TZipEntryStream&) = delete;
    TZipEntryStream& operator=(const TZipEntryStream&) = delete;

    size_t Read(void* buffer, size_t count) override;
    uint64_t Position() const override { return OutPos; }
    uint64_t Size() const override { return Entry.Size; }
    void CheckStop() const override { Archive.CheckStop(); }

private:
    // Makes input available; false when the entry's data has all been taken.
    bool FillInput();
    size_t ReadStored(uint8_t* out, size_t count);
    size_t ReadDeflated(uint8_t* out, size_t count);
    void TakeInflater();

    TTabStream& Archive;
    TZipEntry Entry;
    // The next byte of the entry's data not yet in the buffer, and how many may still be read.
    uint64_t InPos = 0;
    uint64_t InLeft = 0;
    bool LimitCut = false; // InLeft was cut to the input limit
    const char* LimitText;
    bool Ended = false;
    uint64_t OutPos = 0;
    // The thread's inflater while this stream holds it, else one of its own.
    z_stream* Z = nullptr;
    z_stream OwnZ{};
    bool OwnsZ = false;
    uint8_t In[4096];
    const uint8_t* InCur = In;
    const uint8_t* InEnd = In;
};
