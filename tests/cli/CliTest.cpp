/*
 * Runs quiravel-cli as a child process and checks its argument handling and the scan command. Bad
 * arguments must exit with 2 and write nothing, and help and version output must agree across
 * commands. Each command's help may list only options its parser takes, and the --types list must
 * match the family table. Scan must print its completion line, store absolute folder paths and
 * upgrade an older catalogue it rewrites. IsCompletion matches the completion line while ignoring
 * its seconds count.
 */
#include "CliRunner.h"
#include "readers/TabFormats.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

namespace {

// "Finished in 0 min., N sec., " followed by tail, for any whole N.
bool IsCompletion(const std::string& out, const std::string& tail) {
    const std::string head = "Finished in 0 min., ";
    // A search from position 0 can match only at the start, so this is a prefix test. For example,
    // "Finished in 0 min., 12 sec., 1 tablature total.\n" passes with the tail "1 tablature
    // total.\n".
    if (out.rfind(head, 0) != 0)
        return false;
    size_t i = head.size();
    while (i < out.size() && std::isdigit(static_cast<unsigned char>(out[i])))
        ++i;
    // At least one digit is required, and the rest must match the tail exactly, final newline
    // included.
    return i > head.size() && out.substr(i) == " sec., " + tail;
}

TEST(Cli, BadArgumentsExplainAndWriteNothing) {
    TTempDir dir;
    const std::string db = dir / "tabs.db3";
    const std::string folder = dir.Path;
    // 21 folders, one more than scan accepts.
    const std::vector<std::string> many(21, folder);
    // Each case is a usage error: exit 2, its message and the pointer to --help on stderr, and
    // nothing on stdout. The last case puts --db at the end, so it has no value.
    struct Case {
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {{}, "quiravel-cli: no command given"},
        {{"frobnicate"}, "quiravel-cli: unknown command \"frobnicate\""},
        {{"scan", folder}, "quiravel-cli scan: the catalogue file is missing (--db FILE)"},
        {{"scan", "--db", db}, "quiravel-cli scan: give 1 to 20 folders"},
        {{"scan", "--db=" + db, "--types", "gp,xyz", folder}, "unknown tablature type \"xyz\""},
        {{"scan", "--db", db, "--bogus", folder}, "quiravel-cli scan: unknown option \"--bogus\""},
        {{"scan", "--db", db, "--encoding", "no-such-cp", folder}, "unknown code page \"no-such-cp\""},
        {{"scan", folder, "--db"}, "option \"--db\" needs a value"},
    };
    for (Case& c : cases) {
        const TRun r = RunCliProcess(c.Args);
        EXPECT_EQ(r.Exit, 2) << c.Message;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("--help\" for more information."), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
    std::vector<std::string> tooMany = {"scan", "--db", db};
    tooMany.insert(tooMany.end(), many.begin(), many.end());
    EXPECT_EQ(RunCliProcess(tooMany).Exit, 2);
    // None of the refused runs may create the catalogue file.
    EXPECT_FALSE(std::filesystem::exists(db));
}

TEST(Cli, HelpAndVersion) {
    const std::string version = std::string("quiravel-cli ") + QV_VERSION + "\n";
    // --version is accepted both before and after a command name, with the same text.
    EXPECT_EQ(RunCliProcess({"--version"}).Out, version);
    EXPECT_EQ(RunCliProcess({"scan", "--version"}).Out, version);
    const TRun top = RunCliProcess({"--help"});
    EXPECT_EQ(top.Exit, 0);
    EXPECT_NE(top.Out.find("\n  scan "), std::string::npos) << top.Out;
    const TRun scan = RunCliProcess({"scan", "-h"});
    EXPECT_EQ(scan.Exit, 0);
    EXPECT_EQ(scan.Out.rfind("Usage: quiravel-cli scan --db FILE", 0), 0u) << scan.Out;
}

// Every option a command's help lists is one its parser takes, with a value where the help shows one.
TEST(Cli, EachCommandTakesTheOptionsItsHelpLists) {
    TTempDir dir; // where a value "x" would name a file
    for (const char* command : {"scan", "search", "browse", "info", "errors", "export", "archive"}) {
        const TRun help = RunCliProcess({command, "--help"});
        std::istringstream lines(help.Out);
        int listed = 0;
        for (std::string line; std::getline(lines, line);) {
            // Only lines starting with two spaces and "--" describe options, as in "  --db FILE".
            if (line.rfind("  --", 0) != 0)
                continue;
            std::istringstream words(line);
            std::string name, value;
            words >> name >> value;
            // The option takes a value when the word after its name starts with an upper-case
            // letter, as FILE does in "--db FILE".
            const bool takesValue = !value.empty() && std::isupper(static_cast<unsigned char>(value[0]));
            std::vector<std::string> args = {command, name};
            if (takesValue)
                args.push_back("x");
            // A value-less option given a value, and a value option given none, are refused by name.
            const TRun wrong = RunCliProcess({command, takesValue ? name : name + "=x"}, dir.Path);
            EXPECT_NE(wrong.Err.find(takesValue ? "needs a value" : "takes no value"), std::string::npos)
                << command << " " << name << ": " << wrong.Err;
            // Given correctly, the option must never be reported as unknown, whatever else makes
            // the run fail. Running in the temporary folder keeps any file named "x" there.
            EXPECT_EQ(RunCliProcess(args, dir.Path).Err.find("unknown option"), std::string::npos)
                << command << " " << name;
            ++listed;
        }
        // Requiring at least three listed options keeps an empty or unparsed help from passing.
        EXPECT_GE(listed, 3) << command;
    }
}

// --types takes the command-line name of each family, and its help and errors list them all.
TEST(Cli, TypesAreTheFamiliesOfTheTable) {
    TTempDir dir;
    std::string names, withExtensions;
    for (const TTabFamily& family : TabFamilies) {
        // names becomes "gp, ptb, ..."; withExtensions puts a space between extensions but none
        // right after the opening parenthesis.
        names += (names.empty() ? "" : ", ") + std::string(family.CliName);
        withExtensions += (withExtensions.empty() ? "" : ", ") + std::string(family.CliName) + " (";
        for (const std::string_view ext : FamilyExtensions(family))
            withExtensions += std::string(withExtensions.back() == '(' ? "" : " ") + std::string(ext);
        withExtensions += ")";
        // Each family's name alone is a valid --types value; the scanned folder holds no
        // tablatures, only the catalogue.
        const TRun r = RunCliProcess(
            {"scan", "--db", dir / "tabs.db3", "--types", std::string(family.CliName), dir.Path});
        EXPECT_EQ(r.Exit, 0) << family.CliName << ": " << r.Err;
    }
    // The help names each family's extensions: "gp (.gtp .gp3 .gp4 .gp5 .gpx .gp), ptb (.ptb), ...".
    const std::string help = RunCliProcess({"scan", "--help"}).Out;
    EXPECT_NE(help.find(".gpx .gp)"), std::string::npos) << help;
    EXPECT_NE(help.find("comma-separated: " + withExtensions + " (default: all)"), std::string::npos) << help;
    // An unknown type's error lists every known name in table order.
    EXPECT_NE(RunCliProcess({"scan", "--db", dir / "tabs.db3", "--types", "gp,xyz", dir.Path})
                  .Err.find("unknown tablature type \"xyz\" (known: " + names + ")"),
              std::string::npos);
}

TEST(Cli, ScanPrintsTheCompletionText) {
    TTempDir dir;
    WriteFile(dir / "tabs/a.gp5", Gp5File("A"));
    WriteFile(dir / "tabs/sub/b.gp5", Gp5File("B"));
    // c.gp5 is cut to 20 bytes, so reading it fails and gives one error; "one/d.gp5" lies outside
    // the scanned folder.
    WriteFile(dir / "tabs/c.gp5", Gp5File("C").substr(0, 20));
    WriteFile(dir / "one/d.gp5", Gp5File("D"));
    const std::string db = dir / "tabs.db3";

    const TRun r = RunCliProcess({"scan", "--db", db, "--types", "gp,tef", "tabs/"}, dir.Path);
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // The two readable files under tabs, one of them in a subfolder, make the total, and one error
    // takes the singular form.
    EXPECT_TRUE(IsCompletion(r.Out, "2 tablatures total. There was 1 error updating database.\n")) << r.Out;
    // Relative folders are stored as absolute paths.
    EXPECT_EQ(Rows(db, "SELECT directory FROM directories"), (TRows{{dir / "tabs"}}));
    // Files in subfolders are also stored with absolute paths.
    EXPECT_EQ(Rows(db, "SELECT filename FROM tablatures WHERE title = 'B'"),
              (TRows{{dir / "tabs/sub/b.gp5"}}));

    // Each scan rewrites the catalogue with only the folders given, so scanning "one" leaves a
    // single tablature.
    EXPECT_TRUE(IsCompletion(RunCliProcess({"scan", "--db", db, dir / "one"}).Out, "1 tablature total.\n"));
    WriteFile(dir / "two/e.gp5", Gp5File("E").substr(0, 20));
    WriteFile(dir / "two/f.gp5", Gp5File("F").substr(0, 20));
    // A count of zero takes the plural form, and so does any count above one.
    EXPECT_TRUE(IsCompletion(RunCliProcess({"scan", "--db", db, dir / "two"}).Out,
                             "0 tablatures total. There were 2 errors updating database.\n"));

    const std::string nowhere = dir / "missing/tabs.db3";
    const TRun failed = RunCliProcess({"scan", "--db", nowhere, dir / "one"});
    EXPECT_EQ(failed.Exit, 1);
    // A catalogue in a missing folder cannot be created, which gives exit 1, the path and message
    // on stderr, and nothing on stdout.
    EXPECT_EQ(failed.Err, nowhere + ": Cannot create database\n");
    EXPECT_EQ(failed.Out, "");
}

TEST(Cli, ScanUpgradesAnOlderCatalogueBeforeRewritingIt) {
    TTempDir dir;
    WriteFile(dir / "tabs/a.gp5", Gp5File("A"));
    const std::string db = dir / "old.db3";
    // An old-format catalogue holding one row titled "Old".
    MakeCatalogue(db, 1, "1", "INSERT INTO tablatures(title) VALUES('Old');");

    const TRun r = RunCliProcess({"scan", "--db", db, dir / "tabs"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_TRUE(IsCompletion(r.Out, "1 tablature total.\n")) << r.Out;
    // After the upgrade the old row is gone and the recorded version is 3.
    EXPECT_EQ(Rows(db, "SELECT title FROM tablatures"), (TRows{{"A"}}));
    EXPECT_EQ(Rows(db, "SELECT iValue FROM dbinfo WHERE iKey = 'db_ver'"), (TRows{{"3"}}));
}

} // namespace
