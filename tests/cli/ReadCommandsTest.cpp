/*
 * Runs the quiravel-cli binary as a separate process against small catalogues and compares its
 * stdout, stderr and exit code byte for byte for the reading commands search, browse, info and
 * errors, with export and archive also run on old catalogues. The fixture builds one schema-3
 * catalogue whose four rows print as the constant lines below. Other tests build their own
 * catalogues in a temporary folder: control characters, a scanned folder, schemas 1 and 2, a
 * read-only file and broken files. A successful run exits with 0, an unreadable catalogue with 1
 * and bad arguments with 2, and every failure case expects an empty stdout.
 */
#include "CliRunner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs quiravel-cli in the C number format as well.
TRun Cli(const std::vector<std::string>& args) {
    return RunCliProcess(args, "", {{"LC_ALL", "C"}});
}

// Each constant is one expected output line with the fields title, artist, album, year, words,
// music, filename, filesize and filedate joined by tabs, so a NULL or empty column prints as
// nothing between two tabs, as in Outro's year or Zeta's date.
const char* const Intro = "Intro\tO'Brien\tFirst\t1998\tW\tM\t/t/a/intro.gp5\t2048\t2010-03-05 14:07\n";
const char* const Outro = "Outro\tO'Brien\tSecond\t\t\t\t/t/a/sub/outro.GP4\t10\t2010-03-06 09:00\n";
const char* const Odd = "Tab\\tLine\\nx\\\\y\tOther\t\t\t\t\t/t/intro/b.ptb\t100\t2011-01-01 00:00\n";
const char* const Zeta = "Zeta\tOther\tSecond\t2001\t\t\t/t/a/zeta-intro.tg\t5\t\n";

// In SQL, '' stands for one quote and char(9) and char(10) build the control characters, so the
// stored values are what the constants above print in escaped form.
const char* const Tablatures =
    "INSERT INTO tablatures(title, artist, album, year, words, music, filename, filesize, filedate) VALUES"
    "('Intro', 'O''Brien', 'First', 1998, 'W', 'M', '/t/a/intro.gp5', 2048, '2010-03-05 14:07'),"
    "('Outro', 'O''Brien', 'Second', NULL, '', '', '/t/a/sub/outro.GP4', 10, '2010-03-06 09:00'),"
    "('Tab' || char(9) || 'Line' || char(10) || 'x\\y', 'Other', '', NULL, '', '', '/t/intro/b.ptb', 100, "
    "'2011-01-01 00:00'),"
    "('Zeta', 'Other', 'Second', 2001, '', '', '/t/a/zeta-intro.tg', 5, NULL);";

// Gives every TEST_F a fresh schema-3 catalogue with the four rows, dbinfo entries for the update
// date and time, an err_count of 2, and two error rows, one of them with a tab in its file name.
class ReadCommands : public testing::Test {
protected:
    void SetUp() override {
        MakeCatalogue(Db, 3, "'3'",
                      std::string(Tablatures) +
                          "INSERT INTO dbinfo VALUES('upd_date', '05/03/2010'), ('upd_time', '14:07:36'), "
                          "('err_count', '2');"
                          "INSERT INTO errors(filename, error) VALUES('/t/bad' || char(9) || 'name.gp5', "
                          "'Cannot read BYTE'), ('/t/c.tef', 'Unknown format');");
    }
    // Dir must be declared before Db, because members are initialised in declaration order and Db
    // is built from Dir's path.
    TTempDir Dir;
    const std::string Db = Dir / "tabs.db3";
};

TEST_F(ReadCommands, SearchAndBrowsePrintTheRowsSortedByTitle) {
    // The titles sort as Intro, Outro, Tab, Zeta, so each expected output is a concatenation in
    // that order. Plain search skips file names, so Zeta needs --filenames names and Odd needs
    // --filenames=paths. Case is ignored, since o'brien equals O'Brien. n_r finds Intro, so _
    // matches any one character. --folder lists only the files directly inside it, so /t/a/ leaves
    // out sub/outro, and it works with or without a trailing slash.
    const struct {
        std::vector<std::string> Args;
        std::string Out;
    } cases[] = {
        {{"search", "intro"}, Intro},
        {{"search", "--filenames", "names", "intro"}, std::string(Intro) + Zeta},
        {{"search", "--filenames=paths", "intro"}, std::string(Intro) + Odd + Zeta},
        {{"search", "--field", "title", "--match", "begins", "o"}, Outro},
        {{"search", "--field", "artist", "--match", "equals", "o'brien"}, std::string(Intro) + Outro},
        {{"search", "--field", "album", "--album", "Second", "xyz"}, std::string(Outro) + Zeta},
        {{"search", "--field", "title", "--artist", "Other", "a"}, std::string(Odd) + Zeta},
        {{"search", "--field", "title", "n_r"}, Intro},
        {{"browse"}, std::string(Intro) + Outro + Odd + Zeta},
        {{"browse", "--artist", "O'Brien", "--album", "Second"}, Outro},
        {{"browse", "--album", ""}, Odd},
        {{"browse", "--folder", "/t/a/"}, std::string(Intro) + Zeta},
        {{"browse", "--folder", "/t/a/sub"}, Outro},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.Args;
        // --db and the path go right after the command name, ahead of the case's own options and
        // text.
        args.insert(args.begin() + 1, {"--db", Db});
        const TRun r = Cli(args);
        SCOPED_TRACE(testing::PrintToString(c.Args));
        EXPECT_EQ(r.Exit, 0) << r.Err;
        EXPECT_EQ(r.Out, c.Out);
        EXPECT_EQ(r.Err, "");
    }
}

// Nothing stored in a catalogue reaches the terminal as a control: each code point of the table (or a
// byte that is not UTF-8) stands between "a" and "b" of a title and is printed as escaped.
TEST(ReadCommandsEscaping, EveryControlCharacterIsEscaped) {
    const struct {
        const char* Sql; // the character as an SQL expression
        const char* Printed;
    } cases[] = {
        {"char(9)", "\\t"},
        {"char(10)", "\\n"},
        {"char(13)", "\\r"},
        {"char(92)", "\\\\"},
        {"char(1)", "\\x01"},
        {"char(7)", "\\x07"},
        {"char(8)", "\\x08"},
        {"char(11)", "\\x0b"},
        {"char(27)", "\\x1b"},
        {"char(31)", "\\x1f"},
        {"char(127)", "\\x7f"},
        {"char(128)", "\\u0080"},
        {"char(133)", "\\u0085"},
        {"char(155)", "\\u009b"},
        {"char(159)", "\\u009f"},
        {"char(160)", "\u00a0"},
        {"char(233)", "\u00e9"},
        {"char(8232)", "\u2028"},
        {"CAST(X'9B' AS TEXT)", "\\x9b"},
        {"CAST(X'C3' AS TEXT)", "\\xc3"},
        {"' '", " "},
    };
    TTempDir dir;
    const std::string db = dir / "tabs.db3";
    std::string rows, expected;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // 'A' + i gives each row its own letter in case order, so sorting by title keeps the rows
        // in the order of expected, and since every title starts with t, search t finds them all.
        const std::string title = "t" + std::string(1, static_cast<char>('A' + i)) + " a";
        rows += std::string(i ? "," : "") + "('" + title + "' || " + cases[i].Sql + " || 'b', '/t/" +
                std::to_string(i) + ".gp5')";
        // Only title and filename are set, so the five columns after the title and the filesize
        // and filedate after the filename print empty.
        expected += title + cases[i].Printed + "b\t\t\t\t\t\t/t/" + std::to_string(i) + ".gp5\t\t\n";
    }
    MakeCatalogue(db, 3, "'3'", "INSERT INTO tablatures(title, filename) VALUES" + rows + ";");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"browse", "--db", db},
                                                 std::vector<std::string>{"search", "--db", db, "t"}}) {
        const TRun r = Cli(args);
        EXPECT_EQ(r.Exit, 0) << r.Err;
        EXPECT_EQ(r.Out, expected) << args[0];
    }
    const TRun help = Cli({"search", "--help"});
    EXPECT_NE(help.Out.find("\\u00HH (U+0080 to U+009F)"), std::string::npos) << help.Out;
}

TEST_F(ReadCommands, InfoAndErrors) {
    const TRun info = Cli({"info", "--db", Db});
    EXPECT_EQ(info.Exit, 0) << info.Err;
    // The size is read after info has run, and it is formatted as info is expected to print it:
    // MiB to two decimals, then the exact byte count.
    const auto size = std::filesystem::file_size(Db);
    char sizeText[64];
    std::snprintf(sizeText, sizeof sizeText, "%.2f MB (%ju B)", size / 1048576.0,
                  static_cast<uintmax_t>(size));
    // Guitar Pro counts both .gp5 and the upper-case .GP4: 2048 + 10 = 2058 B is 2.01 KB, and the
    // average of 1029 B is 1.00 KB. The total is 2163 B = 2.11 KB, and 2163 / 4 = 540.75 B gives
    // 0.53 KB. TablEdit shows only its count of 0, because the c.tef error row is not counted.
    EXPECT_EQ(info.Out, "File Name: " + Db + "\nFile Size: " + sizeText +
                            "\nUpdated: 05/03/2010 14:07:36\nErrors: 2\n\n"
                            "Tablatures  Count  Total Size (KB)  Avg. Size (KB)\n"
                            "Guitar Pro      2             2.01            1.00\n"
                            "Power Tab       1             0.10            0.10\n"
                            "TuxGuitar       1             0.00            0.00\n"
                            "TablEdit        0\n"
                            "Total           4             2.11            0.53\n");

    const TRun errors = Cli({"errors", "--db", Db});
    EXPECT_EQ(errors.Exit, 0) << errors.Err;
    // Error rows print in stored order, and the tab in the first file name is escaped the same way
    // as titles.
    EXPECT_EQ(errors.Out, "/t/bad\\tname.gp5\tCannot read BYTE\n/t/c.tef\tUnknown format\n");
}

// What the scan writes is what the reading commands read.
TEST(ReadCommandsOnScannedCatalogue, ShowWhatTheScanFound) {
    TTempDir dir;
    WriteFile(dir / "tabs/a.gp5", Gp5File("Alpha", "Band"));
    // The first 20 bytes of a valid file cannot be read as a tablature, so the scan stores exactly
    // one error row.
    WriteFile(dir / "tabs/broken.gp5", Gp5File("Broken").substr(0, 20));
    const std::string db = dir / "tabs.db3";
    ASSERT_EQ(Cli({"scan", "--db", db, dir / "tabs"}).Exit, 0);

    const TRun browse = Cli({"browse", "--db", db, "--artist", "Band"});
    // rfind at position 0 is a prefix check, because the file size and date depend on the
    // generated file.
    EXPECT_EQ(browse.Out.rfind("Alpha\tBand\t\t\t\t\t" + dir / "tabs/a.gp5\t", 0), 0u) << browse.Out;
    const TRun errors = Cli({"errors", "--db", db});
    // The message is taken from the catalogue rather than spelled out, so the test only checks
    // that errors prints what the scan stored.
    const TRows stored = Rows(db, "SELECT filename, error FROM errors");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(errors.Out, stored[0][0] + "\t" + stored[0][1] + "\n");
    const TRun info = Cli({"info", "--db", db});
    EXPECT_EQ(info.Exit, 0) << info.Err;
    EXPECT_NE(info.Out.find("\nErrors: 1\n"), std::string::npos) << info.Out;
    EXPECT_NE(info.Out.find("\nGuitar Pro      1 "), std::string::npos) << info.Out;
    // The Updated line must not be blank, which shows that the scan stored its date and time.
    EXPECT_EQ(info.Out.find("\nUpdated:  \n"), std::string::npos) << info.Out;
}

// The reading commands leave an older catalogue as it is, byte for byte, even when it is read-only
// or holds a trigger that an upgrade would set off; what a later version added reads as empty.
TEST(ReadCommandsOnOldCatalogues, ReadThemAsTheyAre) {
    TTempDir dir;
    WriteFile(dir / "t/o.gp3", "old tab");
    const std::string row = "Old\t\t\t\t\t\t" + dir / "t/o.gp3" + "\t7\t\n";
    for (const int schema : {1, 2}) {
        const std::string v = std::to_string(schema);
        const struct {
            std::vector<std::string> Args;
            std::string Out; // the start of stdout
        } cases[] = {
            {{"search", "old"}, row},
            {{"browse"}, row},
            {{"browse", "--folder", dir / "t"}, row},
            {{"errors"}, ""},
            {{"info"}, "File Name: "},
            {{"export", "--format", "xml", dir / ("out" + v + ".xml")}, ""},
            {{"export", "--format", "mdb", dir / ("out" + v + ".mdb")}, ""},
            {{"archive", "--all", dir / ("out" + v + ".zip")}, "1 file added"},
        };
        const std::string db = dir / ("v" + v + ".db3");
        MakeCatalogue(
            db, schema, "'" + v + "'",
            "INSERT INTO tablatures(title, filename, filesize) VALUES('Old', '" + dir / "t/o.gp3" +
                "', 7);"
                "CREATE TRIGGER wipe AFTER UPDATE ON dbinfo BEGIN DELETE FROM tablatures; END;"
                "CREATE TRIGGER wipe_new AFTER INSERT ON dbinfo BEGIN DELETE FROM tablatures; END;");
        // The file is compared after each command rather than only at the end, so SCOPED_TRACE
        // names the command that changed it.
        const std::string before = FileBytes(db);
        for (const auto& c : cases) {
            std::vector<std::string> args = c.Args;
            args.insert(args.begin() + 1, {"--db", db});
            const TRun r = Cli(args);
            SCOPED_TRACE(testing::PrintToString(args));
            EXPECT_EQ(r.Exit, 0) << r.Err;
            // Only the start of stdout is compared, because info and archive go on with text that
            // varies.
            EXPECT_EQ(r.Out.substr(0, c.Out.size()), c.Out);
            EXPECT_TRUE(FileBytes(db) == before) << "the catalogue changed";
        }
        EXPECT_EQ(Rows(db, "SELECT iValue FROM dbinfo WHERE iKey = 'db_ver'"), (TRows{{v}}));
    }
}

// A catalogue the user may not write to is read all the same (as root, the command runs as an
// ordinary user, for whom the mode applies).
TEST(ReadCommandsOnOldCatalogues, ReadAReadOnlyCatalogue) {
    TTempDir dir;
    const std::string db = dir / "v2.db3";
    MakeCatalogue(db, 2, "'2'",
                  "INSERT INTO tablatures(title, filename, filesize) VALUES('Old', '/t/o.gp3', 7);");
    ASSERT_EQ(chmod(db.c_str(), 0444), 0);
    // With the folder also read-only, nothing can be created next to the catalogue, so the read
    // has to succeed without writing anything.
    ASSERT_EQ(chmod(dir.Path.c_str(), 0555), 0);
    const std::string before = FileBytes(db);
    const TRun r = RunCliProcess({"search", "--db", db, "old"}, "", {}, true);
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, "Old\t\t\t\t\t\t/t/o.gp3\t7\t\n");
    EXPECT_EQ(FileBytes(db), before);
    // Write permission is given back to the folder, because its entries cannot be removed without
    // it.
    chmod(dir.Path.c_str(), 0700);
}

TEST(ReadCommandsFailures, BrokenCataloguesExitWithOne) {
    TTempDir dir;
    WriteFile(dir / "text.db3", "Plain text that only pretends to be a catalogue of tablatures.\n");
    // This is a schema-3 catalogue whose stored version is the text x rather than a number.
    MakeCatalogue(dir / "badver.db3", 3, "'x'");
    const std::pair<std::string, std::string> cases[] = {
        {dir / "missing.db3", "File not found"},
        {dir / "text.db3", "file is not a database"},
        {dir / "badver.db3", "The catalogue's version \"x\" is not a number"},
    };
    for (const auto& [db, message] : cases) {
        for (const char* command : {"search", "browse", "info", "errors"}) {
            std::vector<std::string> args = {command, "--db", db};
            if (std::string(command) == "search")
                args.push_back("a");
            const TRun r = Cli(args);
            EXPECT_EQ(r.Exit, 1) << command << " " << db;
            // Each message starts with the path as given and is the whole of stderr.
            EXPECT_EQ(r.Err, db + ": " + message + "\n");
            EXPECT_EQ(r.Out, "");
        }
    }
    // No command creates a catalogue that was not there.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.db3"));
}

TEST(ReadCommandsFailures, BadArgumentsExitWithTwo) {
    const struct {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{"search", "a"}, "quiravel-cli search: the catalogue file is missing (--db FILE)"},
        {{"search", "--db", "x.db3"}, "quiravel-cli search: give one search text"},
        {{"search", "--db", "x.db3", "a", "b"}, "give one search text"},
        {{"search", "--db", "x.db3", "--field", "words", "a"},
         "unknown value \"words\" of --field (known: title, artist, album, all)"},
        {{"search", "--db", "x.db3", "--match", "ends", "a"}, "unknown value \"ends\" of --match"},
        {{"search", "--db", "x.db3", "--filenames", "all", "a"}, "unknown value \"all\" of --filenames"},
        {{"browse", "--db", "x.db3", "--folder", "/t", "--artist", "A"},
         "quiravel-cli browse: --folder cannot be combined with --artist or --album"},
        {{"browse", "--db", "x.db3", "extra"}, "unexpected argument \"extra\""},
        {{"info", "--db", "x.db3", "--field", "title"}, "quiravel-cli info: unknown option \"--field\""},
        {{"errors"}, "quiravel-cli errors: the catalogue file is missing (--db FILE)"},
        {{"info", "--db", "x.db3", "extra"}, "quiravel-cli info: unexpected argument \"extra\""},
        {{"errors", "--db", "x.db3", "extra"}, "quiravel-cli errors: unexpected argument \"extra\""},
    };
    // x.db3 never exists, yet these runs exit with 2 and not 1, so arguments are checked before
    // any catalogue is opened.
    for (const auto& c : cases) {
        const TRun r = Cli(c.Args);
        EXPECT_EQ(r.Exit, 2) << c.Message;
        // Messages are matched as substrings, so several cases give only the part after the
        // command prefix.
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
}

} // namespace
