#include "BcfzEncoder.h"
#include "readers/GPIF.h"
#include "readers/TabRead.h"

#include "../catalogue/CatalogueFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <unistd.h>

// Live heap bytes and their peak, kept by the replaced allocation functions of this test program.
namespace {
std::atomic<size_t> LiveBytes{0}, PeakBytes{0};
}

void* operator new(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const size_t live = LiveBytes += malloc_usable_size(p);
    size_t peak = PeakBytes.load();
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

void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}

namespace {

using TClock = std::chrono::steady_clock;

std::string ReadError(TTabStream& stream) {
    TabInfo info;
    try {
        ReadGPXFile(stream, info);
    } catch (const ETabError& e) {
        return e.what();
    }
    return "read without an error";
}

// Content of size bytes of zeros, made of back-references to nothing: a few bits per 32 KiB.
std::string ZeroBomb(const std::string& prefix, uint32_t size) {
    bcfz::BitWriter bits;
    for (size_t i = 0; i < prefix.size(); i += 3)
        bits.Literals(prefix.data() + i, static_cast<unsigned>(std::min<size_t>(3, prefix.size() - i)));
    for (uint32_t done = static_cast<uint32_t>(prefix.size()); done < size; done += 32767)
        bits.BackReference(0, std::min<uint32_t>(32767, size - done), 15);
    return bcfz::Frame(size, bits.Str());
}

const std::string OpenTitle = "BCFS<GPIF><Score><Title><![CDATA[";
constexpr uint32_t MiB = 1u << 20;

// Whatever the content holds, the header scan gives up after the limit, holding little memory.
TEST(GPXBounds, HostileContentFailsAtTheScanLimitWithBoundedMemory) {
    const struct {
        const char* Name;
        std::string Image;
    } cases[] = {
        {"plain content without a header", "BCFS" + std::string(17 * MiB, '\0')},
        {"plain content inside a title", OpenTitle + std::string(17 * MiB, 'x')},
        {"compressed zeros", ZeroBomb("BCFS", 200 * MiB)},
        {"compressed zeros inside a title", ZeroBomb(OpenTitle, 200 * MiB)},
        {"compressed chunks that add nothing", bcfz::Frame(1000, std::string(17 * MiB, '\0'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryTabStream stream(c.Image);
        const size_t before = LiveBytes.load();
        PeakBytes = before;
        EXPECT_EQ(ReadError(stream), GPXScanLimitText);
        EXPECT_LE(stream.Position(), GPXScanLimit + 64 * 1024);
        EXPECT_LT(PeakBytes.load() - before, 32u * MiB);
    }
    // A bomb is only a few kilobytes of input.
    EXPECT_LT(ZeroBomb("BCFS", 200 * MiB).size(), 40u * 1024);
}

// A file of 4 GiB that holds next to nothing on disk.
std::string SparseFile(const TTempDir& dir, const std::string& name, const std::string& head) {
    const std::string path = dir / name;
    WriteFile(path, head);
    EXPECT_EQ(truncate(path.c_str(), 4ll << 30), 0);
    return path;
}

TEST(GPXBounds, SparseFilesOfFourGiBFailQuickly) {
    TTempDir dir;
    for (const std::string& head : {std::string("BCFS"), bcfz::Frame(100 * MiB, "")}) {
        TFileTabStream file;
        ASSERT_TRUE(file.Open(SparseFile(dir, "sparse.gpx", head).c_str()));
        const auto start = TClock::now();
        EXPECT_EQ(ReadError(file), GPXScanLimitText) << head.substr(0, 4);
        // Read whole, either takes over a minute.
        EXPECT_LT(TClock::now() - start, std::chrono::seconds(20)) << head.substr(0, 4);
    }
}

// Reads a file and sets its stop flag once after bytes have been read, as a cancel that comes
// in the middle of a file; records when.
class TStopAfter : public TTabStream {
public:
    TStopAfter(TFileTabStream& file, uint64_t bytes) : File(file), Bytes(bytes) { File.SetStopFlag(&Stop); }
    size_t Read(void* buffer, size_t count) override {
        const size_t n = File.Read(buffer, count);
        if (File.Position() >= Bytes && !Stop.exchange(true))
            StoppedAt = TClock::now();
        return n;
    }
    uint64_t Position() const override { return File.Position(); }
    uint64_t Size() const override { return File.Size(); }
    void CheckStop() const override { File.CheckStop(); }

    TClock::time_point StoppedAt;

private:
    TFileTabStream& File;
    std::atomic<bool> Stop{false};
    uint64_t Bytes;
};

TEST(GPXBounds, StopIsHonouredWithinATenthOfASecond) {
    TTempDir dir;
    // The bombs stop once the whole file has been read: what is left is decoding and scanning.
    const std::string bomb = ZeroBomb("BCFS", 20 * MiB), titleBomb = ZeroBomb(OpenTitle, 20 * MiB);
    WriteFile(dir / "bomb.gpx", bomb);
    WriteFile(dir / "title.gpx", titleBomb);
    const struct {
        const char* Name;
        std::string Path;
        uint64_t StopAfter;
    } cases[] = {
        {"sparse plain", SparseFile(dir, "plain.gpx", "BCFS"), 1 * MiB},
        {"sparse compressed", SparseFile(dir, "compressed.gpx", bcfz::Frame(100 * MiB, "")), 1 * MiB},
        {"bomb", dir / "bomb.gpx", bomb.size()},
        {"bomb inside a title", dir / "title.gpx", titleBomb.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFileTabStream file;
        ASSERT_TRUE(file.Open(c.Path.c_str()));
        TStopAfter stopping(file, c.StopAfter);
        TabInfo info;
        EXPECT_THROW(ReadGPXFile(stopping, info), EReadStopped);
        EXPECT_LT(TClock::now() - stopping.StoppedAt, std::chrono::milliseconds(100));
    }
}

} // namespace
