/*
 * Tests ReadGP7File, which takes the score header of a Guitar Pro 7 .gp file from the
 * Content/score.gpif entry of its Zip archive. The tests check the fields read from archives built
 * in many shapes, one exact message for each kind of broken archive, and bounds on bytes read,
 * read calls and heap growth. The replaced global operator new and delete keep live and peak heap
 * counts, which the bounded tests reset before each read. TCountingStream wraps an in-memory image
 * to count what is read and to raise a stop after a chosen positioned read; Read and ErrorOf are
 * how the other tests call the reader.
 */
#include "ReaderTestSupport.h"
#include "ZipImage.h"
#include "readers/GPIF.h"
#include "readers/GuitarPro7.h"

#include "../catalogue/CatalogueFixtures.h"

#include <gtest/gtest.h>

#include <minizip/zip.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <new>

// Live heap bytes and their peak, kept by the replaced allocation functions of this test program.
namespace {
std::atomic<size_t> LiveBytes{0}, PeakBytes{0};
}

void* operator new(size_t size) {
    // A zero-size request still takes one byte, so a null from malloc can only mean failure and
    // becomes bad_alloc.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    // Counts the usable size, not the requested one, so delete, which knows only the pointer,
    // subtracts exactly what was added.
    const size_t live = LiveBytes += malloc_usable_size(p);
    size_t peak = PeakBytes.load();
    // Raises the peak only while this allocation's live total exceeds it; a failed exchange
    // reloads peak and the loop retries, so a concurrent allocation never lowers it.
    while (live > peak && !PeakBytes.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void operator delete(void* p) noexcept {
    if (p) {
        LiveBytes -= malloc_usable_size(p);
        std::free(p);
    }
}

// The sized form forwards to the unsized one so every release is subtracted from the live count.
void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}

namespace {

using zipimage::Entry;

constexpr size_t MiB = 1u << 20;
const GpifScore Song{"Song", "Band", "Record", "Poet", "Composer", ""};
const std::string Score = zipimage::Gp7ScoreXml(Song);

// Counts what is read through it, by position and in all.
class TCountingStream : public TTabStream {
public:
    explicit TCountingStream(const std::string& bytes) : Inner(bytes) {}
    size_t Read(void* buffer, size_t count) override {
        const size_t n = Inner.Read(buffer, count);
        Taken += n;
        return n;
    }
    // Only positioned reads bump Reads and can set Stop; a StopAtRead of 0 leaves stopping off.
    // Stop is set after the counted read has returned its bytes, so the reader meets it at its
    // next CheckStop.
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        const size_t n = Inner.ReadAt(offset, buffer, count);
        Taken += n;
        ++Reads;
        if (StopAtRead && Reads >= StopAtRead)
            Stop = true;
        return n;
    }
    uint64_t Position() const override { return Inner.Position(); }
    uint64_t Size() const override { return Inner.Size(); }
    void CheckStop() const override {
        if (Stop)
            throw EReadStopped();
    }

    // Taken sums bytes from both kinds of read; Reads counts positioned reads only.
    size_t Taken = 0, Reads = 0, StopAtRead = 0;
    bool Stop = false;

private:
    TMemoryTabStream Inner;
};

TabInfo Read(const std::string& image) {
    TMemoryTabStream s(image);
    TabInfo info;
    // Filling the struct with a non-zero byte first makes any field the reader fails to write show
    // up, as the Year and Encoding checks rely on.
    std::memset(&info, 0x5A, sizeof info);
    ReadGP7File(s, info);
    return info;
}

std::string ErrorOf(const std::string& image) {
    TMemoryTabStream s(image);
    TabInfo info;
    try {
        ReadGP7File(s, info);
    } catch (const ETabError& e) {
        return e.what();
    }
    // Sentinel text, unlike every expected message, for a read that succeeded.
    return "read without an error";
}

// The same archive written by minizip, as other tools write them: sizes in the local headers.
std::string MinizipImage(const std::vector<Entry>& entries) {
    TTempDir dir;
    const std::string path = dir / "song.gp";
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    // Each entry is stored (method 0) or deflated as its Deflated flag says.
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip64(zip, e.Name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        e.Deflated ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        zipWriteInFileInZip(zip, e.Data.data(), static_cast<unsigned>(e.Data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GP7, IsTheGuitarProFamilysDotGp) {
    // .gp goes to this reader, while .gpx, in the same family, goes to another.
    ExpectDispatched(".gp", ttGuitarPro, ReadGP7File);
    EXPECT_NE(FindTabFormat(".gpx", ttGuitarPro)->Read, ReadGP7File);
}

TEST(GP7, ReadsTheScoreHeaderWhereverTheScoreLies) {
    const std::string twoSections =
        "<?xml version=\"1.0\"?><GPIF><Score><Title><![CDATA[]]><![CDATA[Marooned]]>"
        "</Title><Artist><![CDATA[Band]]></Artist><Album><![CDATA[]]></Album>"
        "<Words><![CDATA[]]></Words><Music><![CDATA[]]></Music>"
        "<WordsAndMusic><![CDATA[Both]]></WordsAndMusic></Score></GPIF>";
    const std::string big = zipimage::Gp7ScoreXml(Song, std::string(300000, ' ') + "<Tracks/>");
    // The same entries with every one stored rather than deflated.
    std::vector<Entry> stored = zipimage::Gp7Entries(Score, 0, false);
    for (Entry& e : stored)
        e.Deflated = false;
    const struct {
        const char* Name;
        std::string Image;
        std::string Title, Artist, Words, Music;
    } cases[] = {
        {"as Guitar Pro writes it", zipimage::Build(zipimage::Gp7Entries(Score)).Bytes, "Song", "Band",
         "Poet", "Composer"},
        {"audio before the score", zipimage::Build(zipimage::Gp7Entries(Score, 900000)).Bytes, "Song", "Band",
         "Poet", "Composer"},
        {"no data descriptors", zipimage::Build(zipimage::Gp7Entries(Score, 5000, false)).Bytes, "Song",
         "Band", "Poet", "Composer"},
        {"all stored", zipimage::Build(stored).Bytes, "Song", "Band", "Poet", "Composer"},
        {"score first, two CDATA sections in a title",
         zipimage::Build({{"Content/score.gpif", twoSections}, {"VERSION", "7.0"}}).Bytes, "Marooned", "Band",
         "Both", "Both"},
        {"a large score", zipimage::Build(zipimage::Gp7Entries(big, 20000)).Bytes, "Song", "Band", "Poet",
         "Composer"},
        {"an archive comment of 64 KiB",
         zipimage::Build(zipimage::Gp7Entries(Score), std::string(65535, 'c')).Bytes, "Song", "Band", "Poet",
         "Composer"},
        {"Zip64", zipimage::Build(zipimage::Gp7Entries(Score, 3000), "", true).Bytes, "Song", "Band", "Poet",
         "Composer"},
        {"written by minizip", MinizipImage(zipimage::Gp7Entries(Score, 3000)), "Song", "Band", "Poet",
         "Composer"},
    };
    // Each case must read without throwing, overwrite the filled struct with UTF-8 text and a zero
    // year; in the two-section case WordsAndMusic fills both Words and Music, which are empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TabInfo info{};
        ASSERT_NO_THROW(info = Read(c.Image));
        EXPECT_STREQ(info.Title, c.Title.c_str());
        EXPECT_STREQ(info.Artist, c.Artist.c_str());
        EXPECT_STREQ(info.Words, c.Words.c_str());
        EXPECT_STREQ(info.Music, c.Music.c_str());
        EXPECT_EQ(info.Encoding, teUtf8);
        EXPECT_EQ(info.Year, 0);
    }
}

// Only the archive's end, its directory and the score's beginning are read, in a few reads.
TEST(GP7, ReadsAFewKilobytesOfALargeFile) {
    const std::string big = zipimage::Gp7ScoreXml(Song, zipimage::Noise(500000, 3));
    const std::string image = zipimage::Build(zipimage::Gp7Entries(big, 1000000)).Bytes;
    TCountingStream s(image);
    TabInfo info;
    ReadGP7File(s, info);
    // The album is still found, though half a megabyte of noise follows the header inside a large
    // archive.
    EXPECT_STREQ(info.Album, "Record");
    EXPECT_LE(s.Taken, 16u * 1024);
    EXPECT_LE(s.Reads, 3u);
}

TEST(GP7, BrokenArchivesGiveErrorLines) {
    const zipimage::Image good = zipimage::Build(zipimage::Gp7Entries(Score, 2000));
    const zipimage::Image zip64 = zipimage::Build(zipimage::Gp7Entries(Score, 2000), "", true);
    const size_t score = 5; // the score's index among the entries with audio
    // Returns a copy of the good image with a 32-bit value, or a 16-bit one when wide is false,
    // written at offset; good itself stays unchanged.
    auto patched = [&](size_t offset, uint32_t value, bool wide = true) {
        std::string b = good.Bytes;
        wide ? zipimage::Patch32(b, offset, value) : zipimage::Patch16(b, offset, value);
        return b;
    };
    std::string badDeflate = good.Bytes;
    // Overwrites 40 bytes starting after the local header's 30 fixed bytes and the 18-character
    // name Content/score.gpif, where the score's compressed data begins.
    for (size_t i = 0; i < 40; ++i)
        badDeflate[good.Local[score] + 30 + 18 + i] = '\xFF';
    // The extra field's id changed: the all-ones sizes have nothing to stand for them.
    std::string zip64NoExtra = zip64.Bytes;
    // Offset 46 + 18 skips the central record's fixed part and the score's name to reach the first
    // two bytes of its extra field.
    zipimage::Patch16(zip64NoExtra, zip64.Central[score] + 46 + 18, 9);
    const std::string noHeader = zipimage::Gp7ScoreXml(Song).substr(0, 200);
    const struct {
        const char* Name;
        std::string Image;
        const char* Message;
    } cases[] = {
        {"empty file", "", "No Zip end record: not a Zip archive, or a truncated one"},
        {"not a Zip archive", std::string(100000, 'x'),
         "No Zip end record: not a Zip archive, or a truncated one"},
        {"truncated", good.Bytes.substr(0, good.Bytes.size() - 10),
         "No Zip end record: not a Zip archive, or a truncated one"},
        {"truncated to its start", good.Bytes.substr(0, 3000),
         "No Zip end record: not a Zip archive, or a truncated one"},
        {"no score", zipimage::Build({{"VERSION", "7.0"}, {"Content/score.gpif.bak", Score}}).Bytes,
         "No Content/score.gpif in the Zip archive"},
        {"encrypted", patched(good.Central[score] + 8, 1 | 8, false), "The Zip entry is encrypted"},
        {"compressed by bzip2", patched(good.Central[score] + 10, 12, false),
         "The Zip entry is compressed by a method other than Deflate"},
        {"local method differs", patched(good.Local[score] + 8, 0, false), "Broken Zip local header"},
        {"lying offset", patched(good.Central[score] + 42, static_cast<uint32_t>(good.Local[score] + 1)),
         "Broken Zip local header"},
        {"offset past the end", patched(good.Central[score] + 42, 0x7FFFFFFF), "Broken Zip local header"},
        {"size past the end", patched(good.Central[score] + 20, 0x7FFFFFFF),
         "The Zip entry runs past the end of the archive"},
        {"size too small", patched(good.Central[score] + 20, 20), "The compressed Zip entry ends early"},
        {"directory past the end", patched(good.End + 16, static_cast<uint32_t>(good.Bytes.size())),
         "The Zip directory lies outside the archive"},
        {"directory size too large", patched(good.End + 12, 0x10000000),
         "The Zip directory lies outside the archive"},
        {"directory record broken", patched(good.Directory, 0x12345678), "Broken Zip directory"},
        {"record runs past the directory", patched(good.Central[0] + 28, 5000, false),
         "Broken Zip directory"},
        {"Zip64 without its records", patched(good.End + 16, 0xFFFFFFFF), "Broken Zip64 end record"},
        {"Zip64 without its extra field", zip64NoExtra, "Broken Zip64 field in the Zip directory"},
        {"broken deflate data", badDeflate, "Broken compressed data in the Zip entry"},
        {"score without a header", zipimage::Build({{"Content/score.gpif", noHeader}}).Bytes,
         GP7ScoreEndText},
    };
    // Each message is checked twice: through ErrorOf and through the shared ExpectBrokenFile
    // helper on the same image.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ErrorOf(c.Image), c.Message);
        ExpectBrokenFile(ReadGP7File, c.Image, c.Message);
    }
}

// A large directory is read where it lies; one larger than the limit is refused.
TEST(GP7, DirectoryBeyondTheTailAndItsLimit) {
    std::vector<Entry> entries;
    for (int i = 0; i < 300; ++i)
        entries.push_back({"Content/Stylesheets/sheet" + std::to_string(i) + ".css", "x", false});
    entries.push_back({"Content/score.gpif", Score});
    EXPECT_STREQ(Read(zipimage::Build(entries).Bytes).Title, "Song");
    std::vector<Entry> many;
    // Names of at least 41 bytes make central records of at least 46 + 41 = 87 bytes, so 20000 of
    // them take over 1.7 MB, past the 1 MiB limit.
    for (int i = 0; i < 20000; ++i)
        many.push_back({std::string(40, 'n') + std::to_string(i), "", false});
    many.insert(many.end(), entries.begin(), entries.end());
    EXPECT_EQ(ErrorOf(zipimage::Build(many).Bytes), "The Zip directory is larger than 1 MiB");
}

// Whatever the score holds, the reading stops after 1 MiB of its data or 16 MiB of the document,
// holding little memory.
TEST(GP7, HostileScoresAreBounded) {
    const std::string openTitle = "<GPIF><Score><Title><![CDATA[";
    const struct {
        const char* Name;
        std::string Image;
        const char* Message;
    } cases[] = {
        {"deflated zeros", zipimage::Build({{"Content/score.gpif", std::string(40 * MiB, '\0')}}).Bytes,
         GP7ScanLimitText},
        {"deflated zeros inside a title",
         zipimage::Build({{"Content/score.gpif", openTitle + std::string(40 * MiB, 'x')}}).Bytes,
         GP7ScanLimitText},
        {"stored noise", zipimage::Build({{"Content/score.gpif", zipimage::Noise(3 * MiB), false}}).Bytes,
         GP7InputLimitText},
        {"deflated noise", zipimage::Build({{"Content/score.gpif", zipimage::Noise(3 * MiB)}}).Bytes,
         GP7InputLimitText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCountingStream s(c.Image);
        const size_t before = LiveBytes.load();
        // The peak is reset to the live count just before the read, so PeakBytes minus before is
        // the most the read itself held at once.
        PeakBytes = before;
        TabInfo info;
        try {
            ReadGP7File(s, info);
            ADD_FAILURE() << "no error";
        } catch (const ETabError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
        // At most 1 MiB of input plus 64 KiB of slack is read, whichever limit ends the scan.
        EXPECT_LE(s.Taken, 1 * MiB + 64 * 1024);
        EXPECT_LT(PeakBytes.load() - before, 1 * MiB);
    }
}

TEST(GP7, StopIsHonouredWhileInflating) {
    const std::string bomb = zipimage::Build({{"Content/score.gpif", std::string(40 * MiB, '\0')}}).Bytes;
    TCountingStream s(bomb);
    s.StopAtRead = 4; // the tail, the local header, then two blocks of the score
    TabInfo info;
    // The stop set during the fourth read is seen before a fifth.
    EXPECT_THROW(ReadGP7File(s, info), EReadStopped);
    EXPECT_LE(s.Reads, 4u);
}

// The file stream reads at an offset without disturbing its buffered reads, and watches its stop flag.
TEST(GP7, FileStreamReadsAtAnOffset) {
    TTempDir dir;
    const std::string image = zipimage::Build(zipimage::Gp7Entries(Score, 30000)).Bytes;
    WriteFile(dir / "song.gp", image);
    TFileTabStream file;
    ASSERT_TRUE(file.Open((dir / "song.gp").c_str()));
    char head[4];
    // A sequential read first, so the later check can show that the reader's positioned reads left
    // the sequential position at 4.
    ASSERT_EQ(file.Read(head, 4), 4u);
    TabInfo info;
    ReadGP7File(file, info);
    EXPECT_STREQ(info.Title, "Song");
    char next[4];
    ASSERT_EQ(file.Read(next, 4), 4u);
    EXPECT_EQ(std::string(next, 4), image.substr(4, 4));
    // With the file's stop flag already set, the next read is refused with EReadStopped.
    std::atomic<bool> stop{true};
    file.SetStopFlag(&stop);
    EXPECT_THROW(ReadGP7File(file, info), EReadStopped);
}

// The fuzz target's seeds stay what their names say: readable, or broken ones that give an error line.
TEST(GP7, FuzzSeedsAreReadOrRefused) {
    int seen = 0;
    for (const auto& seed : std::filesystem::directory_iterator(QV_SOURCE_DIR "/fuzz/seeds/fuzz_gp7")) {
        SCOPED_TRACE(seed.path().filename().string());
        std::ifstream in(seed.path(), std::ios::binary);
        const std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Seeds named broken_ must give an error; every other seed must read a non-empty title.
        if (seed.path().filename().string().starts_with("broken_"))
            EXPECT_NE(ErrorOf(image), "read without an error");
        else
            EXPECT_STRNE(Read(image).Title, "");
        ++seen;
    }
    // Guards against a wrong or empty seed directory passing with no checks at all.
    EXPECT_GE(seen, 5);
}

} // namespace
