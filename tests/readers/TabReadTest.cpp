/*
 * Tests the binary tab-file readers, the format tables and the file stream. The integer and string
 * readers take a TMemoryTabStream built with ByteBuilder and either fill their output or throw
 * ETabError; each case checks the message and how far the stream position moved, including after a
 * failure. The format tests check that the family list, the dispatch table searched by
 * FindTabFormat and the family captions agree. The last test builds a temporary folder holding a
 * file, a symbolic link, a pipe and a folder, and opens each through TFileTabStream::OpenAt
 * relative to a directory descriptor.
 */
#include "readers/TabRead.h"
#include "ByteBuilder.h"
#include "readers/TabFormats.h"
#include "readers/TabStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the ETabError message thrown by fn, or an empty string if fn returns normally. Any other
// exception type propagates, so an unexpected kind of error fails the test instead of reading as
// success.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const ETabError& e) {
        return e.what();
    }
    return "";
}

TEST(TabRead, IntegersAreLittleEndianAndShortReadsFail) {
    // Ten bytes in all: 1 + 2 + 4 for the three reads below, then three single bytes that are too
    // few for another DWORD.
    const std::string bytes =
        ByteBuilder().Byte(0x7F).Word(0x1234).Dword(0xDEADBEEF).Byte(1).Byte(2).Byte(3).Str();
    TMemoryTabStream s(bytes);
    uint8_t b;
    uint16_t w;
    uint32_t d;
    ReadByte(s, b);
    ReadWord(s, w);
    ReadDword(s, d);
    EXPECT_EQ(b, 0x7F);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(d, 0xDEADBEEFu);
    // After the first seven bytes only three remain, so a four-byte read must throw rather than
    // return a partial value.
    EXPECT_EQ(ErrorOf([&] { ReadDword(s, d); }), "Cannot read DWORD");
    TMemoryTabStream empty("", 0);
    EXPECT_EQ(ErrorOf([&] { ReadByte(empty, b); }), "Cannot read BYTE");
    // One byte is half a WORD, so the read fails instead of padding.
    TMemoryTabStream one("x", 1);
    EXPECT_EQ(ErrorOf([&] { ReadWord(one, w); }), "Cannot read WORD");
}

TEST(TabRead, ByteStringLengths) {
    // Room for the longest accepted string, 254 characters, plus its terminator.
    char buf[256];
    const std::string s254(254, 'a');
    // Each case traces one length byte. Length 0 consumes only the length byte. Length 254 fills
    // 254 characters and consumes 255. Length 255 is refused after the length byte, as too long.
    // Length 5 with only three bytes following fails after consuming 1 + 3 = 4. An empty stream
    // fails before consuming anything.
    struct Case {
        std::string bytes;
        std::string text;
        std::string error;
        // Expected stream position after the call, which the test also checks when the call
        // throws.
        uint64_t consumed;
    } cases[] = {
        {ByteBuilder().Byte(0).Bytes("xyz").Str(), "", "", 1},
        {ByteBuilder().ByteString(s254).Str(), s254, "", 255},
        {ByteBuilder().Byte(255).Fill(255, 'b').Str(), "", "String too long", 1},
        {ByteBuilder().Byte(5).Bytes("abc").Str(), "", "Cannot read string", 4},
        {"", "", "Cannot read string length", 0},
    };
    for (const Case& c : cases) {
        TMemoryTabStream s(c.bytes);
        std::string err = ErrorOf([&] { ReadByteString(s, buf); });
        EXPECT_EQ(err, c.error);
        // The failing cases make no claim about buf, so its text is compared only on success.
        if (c.error.empty()) {
            EXPECT_EQ(std::string(buf), c.text);
        }
        EXPECT_EQ(s.Position(), c.consumed) << c.error;
    }
}

TEST(TabRead, Utf16StringKeepsByteOrderAndTerminates) {
    char buf[512];
    std::memset(buf, 0x55, sizeof buf);
    ZeroField(buf, sizeof buf);
    // With true, each unit is written with its zero byte first, as the buffer check below shows.
    // The stream holds one length byte and three two-byte units, seven bytes, and the trailing 9
    // must stay unread.
    const std::string bytes = ByteBuilder().Utf16String(u"Abc", true).Byte(9).Str();
    TMemoryTabStream s(bytes);
    ReadUtf16String(s, buf);
    EXPECT_EQ(s.Position(), 7u);
    // The units are copied in stream order without swapping, and a zero unit follows them.
    EXPECT_EQ(std::string(buf, 8), std::string("\0A\0b\0c\0\0", 8));
    // SwapUtf16Field exchanges the two bytes of each unit, so the letters move to the first byte
    // and the terminator stays zero.
    SwapUtf16Field(buf);
    EXPECT_EQ(std::string(buf, 8), std::string("A\0b\0c\0\0\0", 8));

    // A length of 255 is refused after consuming only the length byte, as the position check
    // shows, so none of the 510 unit bytes are read.
    const std::string tooLongBytes = ByteBuilder().Byte(255).Fill(510).Str();
    TMemoryTabStream tooLong(tooLongBytes);
    EXPECT_EQ(ErrorOf([&] { ReadUtf16String(tooLong, buf); }), "UTF16 string too long");
    EXPECT_EQ(tooLong.Position(), 1u);
    // Length 2 needs four bytes of units, but only three follow.
    const std::string shortBytes = ByteBuilder().Byte(2).Fill(3).Str();
    TMemoryTabStream shortUnits(shortBytes);
    EXPECT_EQ(ErrorOf([&] { ReadUtf16String(shortUnits, buf); }), "Cannot read UTF16 string");
    TMemoryTabStream none("", 0);
    EXPECT_EQ(ErrorOf([&] { ReadUtf16String(none, buf); }), "Cannot read UTF16 string length");
}

TEST(TabRead, ClearAndCopyToField) {
    TabInfo info;
    // Every byte is set to a non-zero filler so that each field ClearTabInfo resets shows up as
    // zero, while FileDate shows what it leaves alone.
    std::memset(&info, 0x41, sizeof info);
    info.FileDate = 1234;
    ClearTabInfo(info);
    EXPECT_EQ(info.Encoding, teAnsi);
    EXPECT_EQ(info.Year, 0);
    EXPECT_EQ(info.FileSize, 0);
    EXPECT_EQ(info.FileDate, 1234u);
    for (const char* field : {info.Title, info.Artist, info.Album, info.Words, info.Music})
        EXPECT_EQ(std::string(field, TabTextSize), std::string(TabTextSize, '\0'));
    EXPECT_EQ(info.FileName[0], '\0');

    // A 600-character value is cut to 511 characters and terminated, so strlen stops inside the
    // field.
    CopyToField(info.Title, TabTextSize, std::string(600, 'x'));
    EXPECT_EQ(std::strlen(info.Title), 511u);
}

TEST(TabFormats, ExtensionIsLowerCasedFromTheLastDot) {
    EXPECT_EQ(TabExtension("/a/SONG.GP5"), ".gp5");
    EXPECT_EQ(TabExtension("/a/song.gp5.bak"), ".bak");
    // Only the last path component counts, so a dot in a folder name gives no extension.
    EXPECT_EQ(TabExtension("/a.b/gp5"), "");
    // A name that is only a dot and a suffix is its own extension.
    EXPECT_EQ(TabExtension(".tg"), ".tg");
}

// The family table and the dispatch table agree: every extension of a family is read by a reader of
// that family only, and every dispatched extension belongs to the family of its flag.
TEST(TabFormats, FamiliesAndDispatchAgree) {
    // Bit mask of the family flags met so far, used to catch a flag that is reused.
    uint8_t seen = 0;
    for (const TTabFamily& family : TabFamilies) {
        SCOPED_TRACE(std::string(family.Name));
        // Each flag must be a single bit so that families can be combined into ttAll and removed
        // with ~.
        EXPECT_EQ(std::popcount(static_cast<unsigned>(family.Flag)), 1);
        EXPECT_EQ(seen & family.Flag, 0) << "flag used twice";
        seen |= family.Flag;
        ASSERT_FALSE(FamilyExtensions(family).empty());
        for (const std::string_view ext : FamilyExtensions(family)) {
            const TTabFormat* format = FindTabFormat(ext, family.Flag);
            ASSERT_NE(format, nullptr) << ext;
            EXPECT_EQ(format->TypeFlag, family.Flag) << ext;
            // Searching under every other family's bits must find nothing, so no extension is
            // dispatched to two families.
            EXPECT_EQ(FindTabFormat(ext, ttAll & ~family.Flag), nullptr) << ext;
        }
    }
    // Together the flags must cover ttAll exactly.
    EXPECT_EQ(seen, ttAll);
    // Reverse direction: every dispatch row's flag must belong to a family, and that family must
    // list the row's extension.
    for (const TTabFormat& format : TabFormatTable()) {
        const auto family = std::find_if(std::begin(TabFamilies), std::end(TabFamilies),
                                         [&](const TTabFamily& f) { return f.Flag == format.TypeFlag; });
        ASSERT_NE(family, std::end(TabFamilies)) << format.Extension;
        const std::vector<std::string_view> extensions = FamilyExtensions(*family);
        EXPECT_NE(std::find(extensions.begin(), extensions.end(), format.Extension), extensions.end())
            << format.Extension << " is not listed in " << family->Name;
    }
}

TEST(TabFormats, FamilyCaptionsNameTheExtensions) {
    const char* const captions[] = {"Guitar Pro (.gtp .gp3 .gp4 .gp5 .gpx .gp)", "Power Tab (.ptb)",
                                    "TuxGuitar (.tg)", "TablEdit (.tef)"};
    // The captions are compared by index, so this also fixes the order of TabFamilies.
    ASSERT_EQ(std::size(TabFamilies), std::size(captions));
    for (size_t i = 0; i < std::size(captions); ++i)
        EXPECT_EQ(FamilyCaption(TabFamilies[i]), captions[i]);
}

// Opened by name in a folder: links are followed, anything but a regular file is refused without
// blocking, and bytes come back whole across the reads of the buffer.
TEST(FileTabStream, OpensRegularFilesInAFolder) {
    char dirTemplate[] = "/tmp/quiravel-tabstream-XXXXXX";
    ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    std::string bytes(20000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 256);
    std::ofstream(dir + "/song.gp5", std::ios::binary) << bytes;
    // The relative target resolves inside the folder, so the link opens the same bytes as
    // song.gp5.
    ASSERT_EQ(::symlink("song.gp5", (dir + "/link.gp5").c_str()), 0);
    // A FIFO would stall an ordinary open until a writer appears, and OpenAt is expected to refuse
    // it with EINVAL instead.
    ASSERT_EQ(::mkfifo((dir + "/pipe.gp5").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir + "/folder.gp5").c_str(), 0700), 0);
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);

    TFileTabStream s;
    // One stream object is reused, so OpenAt must work again on a stream that is already open.
    for (const char* name : {"song.gp5", "link.gp5"}) {
        ASSERT_TRUE(s.OpenAt(dirFd, name)) << name;
        EXPECT_EQ(s.Size(), bytes.size());
        std::string read(bytes.size() + 1, '\0');
        size_t got = 0;
        // The requests total 27093 against 20001 bytes of room. The first four end at offset
        // 18093, and the last asks for 1908 where only 1907 bytes remain, so Read must cross its
        // internal buffer at odd offsets and return a short count at the end.
        for (size_t piece : {3u, 4090u, 5000u, 9000u, 9000u})
            got += s.Read(read.data() + got, std::min(piece, read.size() - got));
        EXPECT_EQ(got, bytes.size()) << name;
        EXPECT_EQ(read.substr(0, got), bytes) << name;
    }
    const std::pair<const char*, int> refused[] = {
        {"pipe.gp5", EINVAL}, {"folder.gp5", EISDIR}, {"missing.gp5", ENOENT}};
    for (const auto& [name, err] : refused) {
        // Cleared so that the check below sees only the errno that OpenAt left.
        errno = 0;
        EXPECT_FALSE(s.OpenAt(dirFd, name)) << name;
        EXPECT_EQ(errno, err) << name;
    }
    ::close(dirFd);
    for (const char* name : {"song.gp5", "link.gp5", "pipe.gp5"})
        ::unlink((dir + "/" + name).c_str());
    ::rmdir((dir + "/folder.gp5").c_str());
    ::rmdir(dir.c_str());
}

} // namespace
