/*
 * Tests the INI settings reader and writer. TIniDocument works on text in memory. The tests check
 * its read rules: names match regardless of case, blanks are trimmed, one pair of quotes is
 * removed, the first duplicate wins, several integer spellings are accepted and long values are
 * cut. They also check that edits leave the rest of the text unchanged byte for byte. TIniFile
 * binds a document to a path. A write keeps keys that another writer added meanwhile, replaces the
 * file instead of rewriting it, follows a link to its target, and on failure leaves both the old
 * file and the in-memory document as they were. Anything that is not a regular file of acceptable
 * size is refused for both reading and writing.
 */
#include "settings/IniFile.h"

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

// Reads the whole file as bytes.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's content. An ofstream that cannot open the path reports nothing, so the later
// checks catch that case.
void Spit(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Contains a comment, blanks around a name and a value, an empty value, a quoted value, a
// duplicated key, a lower-case section name, a blank line and a section the program does not use.
const char* const Sample = "; written by hand\n"
                           "[Main]\n"
                           "  DatabaseName =  /home/u/tabs.db3  \n"
                           "Empty=\n"
                           "Quoted=' padded '\n"
                           "Dup=first\n"
                           "Dup=second\n"
                           "[search]\n"
                           "UseThreads=2\n"
                           "\n"
                           "[Other]\n"
                           "Foreign=kept\n";

TEST(IniDocumentTest, ReadsStringsByTheFilesRules) {
    const TIniDocument doc(Sample);
    struct {
        const char *section, *key, *expected;
    } rows[] = {
        {"main", "databasename", "/home/u/tabs.db3"}, // case-blind names, blanks trimmed
        {"MAIN", "Empty", ""},                        // present but empty: not the default
        {"Main", "Quoted", " padded "},               // one pair of quotes removed
        {"Main", "Dup", "first"},
        {"Main", "Missing", "def"},
        {"Nowhere", "DatabaseName", "def"},
        {"Other", "Foreign", "kept"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(doc.ReadString(r.section, r.key, "def"), r.expected) << r.section << "/" << r.key;
    // Main has five entries because both Dup lines are listed, although ReadString returns only
    // the first.
    EXPECT_EQ(doc.ReadSection("Main").size(), 5u);
}

TEST(IniDocumentTest, ReadsIntegersAndBooleans) {
    // The rows show that hexadecimal values are taken as 32-bit patterns ($FFFFFFFF gives -1),
    // while decimal values beyond the int range and hex values beyond 32 bits are rejected. A
    // prefix with no digits, trailing text, a word or an empty value gives the default, and
    // surrounding blanks are trimmed.
    struct {
        const char* text;
        int expected; // read with default -99
    } rows[] = {
        {"42", 42},
        {"-7", -7},
        {"+5", 5},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$10", 16},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"0x", -99},
        {"$", -99},
        {"12abc", -99},
        {"yes", -99},
        {"", -99},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", -99},
        {"0x100000000", -99},
        {" 8 ", 8},
    };
    for (const auto& r : rows) {
        const TIniDocument doc(std::string("[S]\nK=") + r.text + "\n");
        EXPECT_EQ(doc.ReadInteger("S", "K", -99), r.expected) << '"' << r.text << '"';
    }
    const TIniDocument doc("[S]\nYes=yes\nTwo=2\nZero=0\n");
    // ReadBool goes through the integer rules: "yes" is not a number, so the default comes back,
    // any non-zero number is true and 0 is false.
    EXPECT_TRUE(doc.ReadBool("S", "Yes", true));
    EXPECT_FALSE(doc.ReadBool("S", "Yes", false));
    EXPECT_TRUE(doc.ReadBool("S", "Two", false));
    EXPECT_FALSE(doc.ReadBool("S", "Zero", true));
    EXPECT_TRUE(doc.ReadBool("S", "Missing", true));
}

TEST(IniDocumentTest, LongValuesAreCutAtWholeCharacters) {
    // 10 + 2990 = 3000 characters, cut to IniMaxValueLength.
    const std::string url = "https://x/" + std::string(2990, 'a');
    EXPECT_EQ(TIniDocument("[S]\nK=" + url + "\n").ReadString("S", "K", ""),
              url.substr(0, IniMaxValueLength));
    // Each letter is two bytes, 4200 bytes in all. The result is exactly 2 * IniMaxValueLength
    // bytes, so the limit counts characters and the cut never splits a two-byte sequence.
    std::string letters;
    for (int i = 0; i < 2100; ++i)
        letters += "\xC3\xA9"; // é
    const std::string read = TIniDocument("[S]\nK=" + letters + "\n").ReadString("S", "K", "");
    EXPECT_EQ(read, letters.substr(0, 2 * IniMaxValueLength));
}

TEST(IniDocumentTest, WritingChangesOnlyWhatItNames) {
    const std::string text =
        "\xEF\xBB\xBF; note\r\n[A]\r\nx=1\r\nOld = keep me\r\n\r\n; about B\r\n[B]\r\ny=2\r\n";
    TIniDocument doc(text);
    // An unedited document gives back its input unchanged, including the leading bytes and the
    // CRLF line endings.
    EXPECT_EQ(doc.Text(), text);
    doc.WriteString("a", "X", "10"); // in place, keeping the file's spelling of the name
    doc.WriteInteger("A", "New", 5); // after the section's last key
    // A new section is appended after a blank line, using the file's CRLF endings.
    doc.WriteBool("C", "Flag", true);
    EXPECT_EQ(doc.Text(),
              "\xEF\xBB\xBF; note\r\n[A]\r\nx=10\r\nOld = keep me\r\nNew=5\r\n\r\n; about B\r\n[B]\r\ny=2\r\n"
              "\r\n[C]\r\nFlag=1\r\n");
    // Names match regardless of case, so "old" deletes the key spelled Old.
    doc.DeleteKey("A", "old");
    // EraseSection removes the header and its keys, but the comment and the blank line before the
    // header stay.
    doc.EraseSection("b");
    EXPECT_EQ(doc.Text(), "\xEF\xBB\xBF; note\r\n[A]\r\nx=10\r\nNew=5\r\n\r\n; about B\r\n[C]\r\nFlag=1\r\n");
}

TEST(IniDocumentTest, WrittenValuesReadBackUnchanged) {
    const char* values[] = {" leading", "trailing\t", "'quoted'", "\"double\"", "'", "a=b;c", "x\"", ""};
    TIniDocument doc;
    for (const char* v : values) {
        // Each write replaces the previous value of K, and each value must read back exactly,
        // quotes and edge blanks included.
        doc.WriteString("S", "K", v);
        EXPECT_EQ(TIniDocument(doc.Text()).ReadString("S", "K", "?"), v) << v;
    }

    // Line breaks in a value are written as blanks, so the value cannot start a new section or key
    // when the text is read again.
    doc.WriteString("S", "K", "line\n[Evil]\nK=x");
    const TIniDocument back(doc.Text());
    EXPECT_EQ(back.ReadString("S", "K", ""), "line [Evil] K=x");
    EXPECT_FALSE(back.SectionExists("Evil"));
}

size_t FilesIn(const std::string& folder) {
    // Counts the entries in the folder, used to show that no temporary file is left behind.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    // Dir is declared first, so it already exists when Path is built from it. Each test gets a
    // fresh folder.
    std::string Path = Dir.filePath("config.ini").toStdString();
};

TEST_F(IniFileTest, EachWriteLandsAtOnceAndKeepsOtherWritersKeys) {
    TIniFile mine(Path);
    EXPECT_EQ(mine.ReadString("Main", "DatabaseName", "none"), "none");
    mine.WriteString("Main", "DatabaseName", "/t.db3");
    // A separate TIniFile sees the value, so the write reached the disk before WriteString
    // returned.
    EXPECT_EQ(TIniFile(Path).ReadString("Main", "DatabaseName", ""), "/t.db3");

    TIniFile(Path).WriteString("GridOptions", "Line0", "grid"); // another writer meanwhile
    // mine was loaded before the other writer's key existed. That key surviving shows mine does
    // not write its stale copy back over the file.
    mine.WriteInteger("Zip", "LastZipMode", 3);
    const TIniFile after(Path);
    EXPECT_EQ(after.ReadString("GridOptions", "Line0", ""), "grid");
    EXPECT_EQ(after.ReadInteger("Zip", "LastZipMode", 0), 3);
    // mine's own view also holds the value it wrote.
    EXPECT_EQ(mine.ReadInteger("Zip", "LastZipMode", 0), 3);
}

TEST_F(IniFileTest, TheFileIsReplacedNeverRewrittenInPlace) {
    Spit(Path, "[Main]\nDatabaseName=/old.db3\n");
    // A mode other than the usual one, so the check below shows the replacement keeps the old
    // file's permissions.
    chmod(Path.c_str(), 0600);
    std::ifstream heldOpen(Path, std::ios::binary); // sees the old file if it is replaced
    TIniFile(Path).WriteString("Main", "DatabaseName", "/new.db3");
    // The stream opened earlier still reads the old bytes, so the new text went into a new file
    // that took the path, not into the old one.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(heldOpen), {}), "[Main]\nDatabaseName=/old.db3\n");
    EXPECT_EQ(Slurp(Path), "[Main]\nDatabaseName=/new.db3\n");
    struct stat st {};
    ASSERT_EQ(stat(Path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.path().toStdString()),
                            std::filesystem::directory_iterator()),
              1); // no temporary file left behind
}

TEST_F(IniFileTest, WritingThroughALinkReplacesItsTarget) {
    const std::string target = Dir.filePath("real.ini").toStdString();
    Spit(target, "[A]\nx=1\n");
    std::filesystem::create_symlink(target, Path);
    // The check below shows the link itself survives the write and its target gets the new
    // content.
    TIniFile(Path).WriteInteger("A", "x", 2);
    EXPECT_TRUE(std::filesystem::is_symlink(Path));
    EXPECT_EQ(Slurp(target), "[A]\nx=2\n");
}

TEST_F(IniFileTest, AFailedWriteRaisesWithThePath) {
    // The folder does not exist, so no file can be created there.
    const std::string path = Dir.filePath("missing/config.ini").toStdString();
    TIniFile file(path);
    try {
        file.WriteBool("Main", "SkinAll", true);
        FAIL() << "no error raised";
    } catch (const EIniWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
    // The failed write is also undone in memory, so the document does not claim a key the file
    // lacks.
    EXPECT_FALSE(file.Document().KeyExists("Main", "SkinAll"));
}

TEST_F(IniFileTest, AWriteThatFailsMidwayLeavesTheEarlierFileByteForByte) {
    const std::string old = std::string(Sample) + "[Big]\nText=" + std::string(3000, 'o') + "\n";
    Spit(Path, old);
    TIniFile file(Path);
    {
        // Lets the new file grow only 100 bytes beyond the old size, short of the 1000-byte value
        // being added, so the write fails partway.
        const TFileSizeLimit full(old.size() + 100);
        EXPECT_THROW(file.WriteString("Big", "More", std::string(1000, 'n')), EIniWriteError);
    }
    EXPECT_EQ(Slurp(Path), old);
    // The partly written temporary file must not remain beside the old file.
    EXPECT_EQ(FilesIn(Dir.path().toStdString()), 1u);
    EXPECT_FALSE(file.Document().KeyExists("Big", "More"));
}

// What stands in the file's place may be anything; only a regular file of sane size is read, the
// open never waits, and a write never replaces the odd thing.
TEST_F(IniFileTest, WhatIsNoSettingsFileIsNeitherReadNorReplaced) {
    const std::string big = Dir.filePath("big").toStdString();
    // One byte over IniMaxFileSize, just past the limit.
    Spit(big, std::string(IniMaxFileSize + 1, 'x'));
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        std::function<bool(const std::string&)> still;
    } rows[] = {
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         [](const std::string& p) { return std::filesystem::is_directory(p); }},
        {"pipe", [](const std::string& p) { mkfifo(p.c_str(), 0600); },
         [](const std::string& p) { return std::filesystem::is_fifo(p); }},
        {"link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         [](const std::string& p) { return std::filesystem::read_symlink(p) == "/dev/zero"; }},
        {"file over the size limit", [&](const std::string& p) { std::filesystem::rename(big, p); },
         [](const std::string& p) { return std::filesystem::file_size(p) == IniMaxFileSize + 1; }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // A link to /dev/zero and a pipe would never end or would stall a read. Each row puts a
        // different non-settings object at the path.
        r.make(Path);
        TIniFile file(Path);
        // A refused path reads as an empty document, and Refusal gives the reason.
        EXPECT_EQ(file.Document().Text(), "");
        EXPECT_NE(file.Refusal(), "");
        // A write is refused too, and the check after it shows the object at the path was not
        // replaced.
        EXPECT_THROW(file.WriteInteger("Main", "x", 1), EIniWriteError);
        EXPECT_TRUE(r.still(Path));
        // Cleared so the next row can create its object at the same path. The last row has already
        // moved big into place.
        std::filesystem::remove(Path);
    }
    Spit(Path, Sample);
    // A regular file gives an empty Refusal, which shows the refusals above come from the object's
    // kind or size.
    EXPECT_EQ(TIniFile(Path).Refusal(), "");
}

} // namespace
