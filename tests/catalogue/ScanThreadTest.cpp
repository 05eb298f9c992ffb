/*
 * Tests of the scan thread, each building files under a temporary folder and running one
 * TScanThread to its end. Scan starts the scan, waits for it and gathers the failure text, the
 * counts and the error lines; Column and the fixtures' Rows then read the catalogue it wrote.
 * TRecordedProgress keeps every stage and folder the scan announces and can act on them, for
 * instance to cancel it midway. RefuseRows rebuilds a catalogue table with a CHECK so that the
 * next scan's writes to it fail, which shows that a failed write leaves the previous catalogue
 * whole.
 */
#include "catalogue/ScanThread.h"
#include "CatalogueFixtures.h"
#include "ZipImage.h"
#include "readers/TabFormats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records what the scan shows; calls run on the worker, which is all a test receiver needs.
class TRecordedProgress : public IScanProgress {
public:
    // Called after the pair is recorded, on the worker; set it before Start, since the worker
    // reads it without a lock. The cancel test calls Terminate from here.
    std::function<void(const std::string&, const std::string&)> OnShow;
    std::vector<std::pair<std::string, std::string>> Shown;
    // Appended without a lock, so the test reads Shown only after WaitFor has returned.
    void ShowProgress(const std::string& stage, const std::string& folder) override {
        Shown.emplace_back(stage, folder);
        if (OnShow)
            OnShow(stage, folder);
    }
};

struct TScanResult {
    std::string Failure;
    int Added, ErrorCount;
    std::map<std::string, std::string> Errors; // file name -> message
};

// Finished is expected to be true after WaitFor, whatever the outcome: success, failure or cancel.
// Errors are keyed by file name, so two lines for one file would leave only the last.
TScanResult Scan(const std::vector<std::string>& roots, const std::string& db, uint8_t types = ttAll,
                 IScanProgress* progress = nullptr) {
    TScanThread scan(roots, types, db, progress);
    scan.Start();
    scan.WaitFor();
    EXPECT_TRUE(scan.Finished());
    TScanResult r{scan.Failure(), scan.Added(), scan.ErrorCount(), {}};
    for (const TScanError& e : scan.Errors())
        r.Errors[e.FileName] = e.Message;
    return r;
}

// The first column of each row, as text; the query decides the order.
std::vector<std::string> Column(const std::string& db, const std::string& sql) {
    std::vector<std::string> values;
    for (const auto& row : Rows(db, sql))
        values.push_back(row.at(0));
    return values;
}

TEST(ScanThread, FilesAreReadIgnoredOrReported) {
    TTempDir dir;
    const std::string root = dir / "tabs";
    const std::string good = Gp5File("Song", "Artist", "Album", "Words", "Music");
    WriteFile(root + "/SONG.GP5", good);
    WriteFile(root + "/song.gp5.bak", good);
    WriteFile(root + "/gp5", good);
    WriteFile(root + "/.hidden/inner.gp4", good); // the version text decides, not the extension
    // Cut short, this one gets an error line, and the next file in name order still becomes a row,
    // so the scan goes on past a read error.
    WriteFile(root + "/a-truncated.gp5", good.substr(0, 38));
    WriteFile(root + "/b-after-truncated.gp5", Gp5File("Next"));
    // A lone byte that is not valid UTF-8; its error line carries the name with that byte replaced
    // by U+FFFD.
    WriteFile(root + "/caf\xe9.gp5", good);
    // The pipe and the loop link back to the root appear neither as rows nor as error lines, so
    // the walk neither reads the pipe nor runs round the loop.
    ASSERT_EQ(mkfifo((root + "/pipe.gp5").c_str(), 0600), 0);
    ASSERT_EQ(symlink(root.c_str(), (root + "/loop").c_str()), 0);
    ASSERT_EQ(symlink("SONG.GP5", (root + "/link.gp5").c_str()), 0);
    ASSERT_EQ(symlink("missing.gp5", (root + "/dangling.gp5").c_str()), 0);
    const bool root_user = geteuid() == 0; // permissions do not stop root
    // Permissions do not stop root, so the unreadable file is only made, and expected as an error,
    // for an ordinary user.
    if (!root_user) {
        WriteFile(root + "/locked.gp5", good);
        chmod((root + "/locked.gp5").c_str(), 0);
    }
    const std::string db = dir / "tabs.db3";

    // A trailing "/" on the root still joins entries with one "/"; a missing root is passed over.
    const TScanResult r = Scan({root + "/", dir / "missing"}, db);
    EXPECT_EQ(r.Failure, "");
    // A byte-wise order: ".hidden" before "SONG" before "b-after" before "link". An upper-case
    // extension counts, while ".bak" and a bare "gp5" do not; the link is a row under its own
    // name.
    EXPECT_EQ(Column(db, "SELECT filename FROM tablatures ORDER BY filename"),
              (std::vector<std::string>{root + "/.hidden/inner.gp4", root + "/SONG.GP5",
                                        root + "/b-after-truncated.gp5", root + "/link.gp5"}));
    EXPECT_EQ(r.Added, 4);
    std::map<std::string, std::string> errors = {
        {root + "/a-truncated.gp5", "Cannot read GP345 block"},
        {root + "/caf\xef\xbf\xbd.gp5", "File name is not valid UTF-8"},
        {root + "/dangling.gp5", "Cannot open file \"" + root + "/dangling.gp5\". No such file or directory"},
    };
    if (!root_user)
        errors[root + "/locked.gp5"] = "Cannot open file \"" + root + "/locked.gp5\". Permission denied";
    EXPECT_EQ(r.Errors, errors);
    EXPECT_EQ(r.ErrorCount, static_cast<int>(errors.size()));
    // Roots are stored as given, trailing "/" and missing root included, in their order.
    EXPECT_EQ(Column(db, "SELECT directory FROM directories ORDER BY id"),
              (std::vector<std::string>{root + "/", dir / "missing"}));
    EXPECT_EQ(Rows(db,
                   "SELECT title, artist, album, year, words, music, filesize FROM tablatures WHERE filename "
                   "LIKE '%/SONG.GP5'"),
              (TRows{{"Song", "Artist", "Album", Null, "Words", "Music", std::to_string(good.size())}}));
    // All four rows have a date in the form "YYYY-MM-DD HH:MM".
    EXPECT_EQ(Column(db, "SELECT count(*) FROM tablatures WHERE filedate LIKE '2___-__-__ __:__'"),
              (std::vector<std::string>{"4"}));

    // Only PowerTab wanted: the Guitar Pro files are neither read nor counted.
    const TScanResult ptb = Scan({root}, db, ttPowerTab);
    EXPECT_EQ(ptb.Added, 0);
    EXPECT_EQ(ptb.ErrorCount, 0);
    EXPECT_TRUE(Rows(db, "SELECT * FROM tablatures").empty());
}

// Guitar Pro 7 and 8 files belong to the Guitar Pro family; a broken one gets an error line.
TEST(ScanThread, GuitarPro7FilesAreCatalogued) {
    TTempDir dir;
    const std::string root = dir / "tabs";
    const std::string good =
        zipimage::Build(
            zipimage::Gp7Entries(zipimage::Gp7ScoreXml({"Мой путь", "Band", "Record", "", "", "Both"}), 4000))
            .Bytes;
    WriteFile(root + "/Song.GP", good);
    // Half the archive loses the Zip end record, which gives the error below.
    WriteFile(root + "/cut.gp", good.substr(0, good.size() / 2));
    const std::string db = dir / "tabs.db3";

    const TScanResult r = Scan({root}, db, ttGuitarPro);
    EXPECT_EQ(r.Added, 1);
    EXPECT_EQ(r.Errors, (std::map<std::string, std::string>{
                            {root + "/cut.gp", "No Zip end record: not a Zip archive, or a truncated one"}}));
    EXPECT_EQ(Rows(db, "SELECT title, artist, album, year, words, music, filename, filesize FROM tablatures"),
              (TRows{{"Мой путь", "Band", "Record", Null, "Both", "Both", root + "/Song.GP",
                      std::to_string(good.size())}}));

    // Without the Guitar Pro bit, the .gp files give neither rows nor error lines.
    const TScanResult others = Scan({root}, db, ttAll & ~ttGuitarPro);
    EXPECT_EQ(others.Added, 0);
    EXPECT_EQ(others.ErrorCount, 0);
}

TEST(ScanThread, CancelAfterTheFirstRootCommitsWhatWasRead) {
    TTempDir dir;
    for (const char* root : {"one", "two", "three"})
        for (const char* name : {"a.gp5", "b.gp5"})
            WriteFile(dir / (std::string(root) + "/" + name), Gp5File(name));
    const std::vector<std::string> roots = {dir / "one", dir / "two", dir / "three"};
    const std::string db = dir / "tabs.db3";
    TRecordedProgress progress;
    TScanThread scan(roots, ttAll, db, &progress);
    // Cancels from the worker while it announces the second root: the two files of the first root
    // are committed, while the second and third roots add nothing.
    progress.OnShow = [&](const std::string& stage, const std::string& folder) {
        if (stage == "Processing directory:" && folder == roots[1])
            scan.Terminate();
    };
    scan.Start();
    scan.WaitFor();

    EXPECT_EQ(scan.Added(), 2);
    EXPECT_EQ(Column(db, "SELECT filename FROM tablatures ORDER BY filename"),
              (std::vector<std::string>{roots[0] + "/a.gp5", roots[0] + "/b.gp5"}));
    // After the cancel the third root is still announced, then "Finishing..." and "Done.".
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Processing directory:", roots[0]},
        {"Processing directory:", roots[1]},
        {"Processing directory:", roots[2]},
        {"Finishing...", ""},
        {"Done.", ""},
    };
    EXPECT_EQ(progress.Shown, expected);
    // A cancelled scan still writes the full set of statistics keys and both indexes.
    EXPECT_EQ(Column(db, "SELECT iKey FROM dbinfo"),
              (std::vector<std::string>{"upd_date", "upd_time", "upd_msec", "err_count", "db_ver"}));
    EXPECT_EQ(Column(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index'"),
              (std::vector<std::string>{"2"}));
}

TEST(ScanThread, RescanReplacesRowsFolderListAndErrors) {
    TTempDir dir;
    WriteFile(dir / "a/one.gp5", Gp5File("One"));
    WriteFile(dir / "a/two.gp5", Gp5File("Two"));
    WriteFile(dir / "a/bad.gp5", "x");
    WriteFile(dir / "b/three.gp5", Gp5File("Three"));
    const std::string db = dir / "tabs.db3";
    // "x" is not a tablature, so the first scan has one error line; the rescan must clear it and
    // set err_count to 0.
    ASSERT_EQ(Scan({dir / "a"}, db).Added, 2);
    const TScanResult second = Scan({dir / "b"}, db);
    EXPECT_EQ(second.Added, 1);
    EXPECT_EQ(Column(db, "SELECT title FROM tablatures"), (std::vector<std::string>{"Three"}));
    EXPECT_EQ(Column(db, "SELECT directory FROM directories"), (std::vector<std::string>{dir / "b"}));
    EXPECT_TRUE(Rows(db, "SELECT * FROM errors").empty());
    EXPECT_EQ(Column(db, "SELECT iValue FROM dbinfo WHERE iKey = 'err_count'"),
              (std::vector<std::string>{"0"}));
    EXPECT_EQ(Column(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index'"),
              (std::vector<std::string>{"2"}));
}

// Rebuilds table of the catalogue db with a CHECK that refuses rows where refused holds.
void RefuseRows(const std::string& db, const std::string& table, const std::string& refused) {
    // Opened read-write without create, so the catalogue must already exist.
    TSqlConnection other;
    ASSERT_TRUE(other.Open(db, SQLITE_OPEN_READWRITE));
    const std::string create =
        Rows(db, "SELECT sql FROM sqlite_master WHERE name = '" + table + "'").at(0).at(0);
    // Puts the CHECK before the table's last ")". For "CREATE TABLE errors(filename, error)" and
    // "filename LIKE '%/worse.gp5'", this gives "CREATE TABLE errors(filename, error, CHECK (NOT
    // (filename LIKE '%/worse.gp5')))", and the first "errors" then becomes "refusing".
    std::string checked = create.substr(0, create.rfind(')')) + ", CHECK (NOT (" + refused + ")))";
    checked.replace(checked.find(table), table.size(), "refusing");
    // The old rows pass the CHECK and are copied over before the original is dropped and the copy
    // takes its name.
    const std::string sql = checked + "; INSERT INTO refusing SELECT * FROM " + table + "; DROP TABLE " +
                            table + "; ALTER TABLE refusing RENAME TO " + table + ";";
    ASSERT_TRUE(other.Exec(sql.c_str())) << other.LastError();
}

// Each part of a catalogue that cannot be written makes the scan a failure, not a success, and
// leaves the previous catalogue whole: rows, indexes, folder list, error list and statistics.
TEST(ScanThread, APartOfTheCatalogueThatCannotBeWrittenIsAFailure) {
    TTempDir dir;
    WriteFile(dir / "old/one.gp5", Gp5File("One"));
    WriteFile(dir / "old/broken.gp5", "x");
    WriteFile(dir / "new/two.gp5", Gp5File("Two"));
    WriteFile(dir / "new/three.gp5", Gp5File("Three"));
    WriteFile(dir / "new/bad.gp5", "x");
    WriteFile(dir / "new/worse.gp5", "y");
    const struct {
        const char* Table;
        const char* Refused; // true of a row the new scan writes, false of every old row
    } cases[] = {
        {"directories", "directory LIKE '%/new'"},
        {"errors", "filename LIKE '%/worse.gp5'"},
        {"dbinfo", "iKey = 'err_count' AND iValue = '2'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Table);
        // One catalogue file per case, so the refused table of one case does not carry over to the
        // next.
        const std::string db = dir / (std::string(c.Table) + ".db3");
        ASSERT_EQ(Scan({dir / "old"}, db).Failure, "");
        RefuseRows(db, c.Table, c.Refused);
        // The cross join of three tables changes if any one of them gains, loses or alters a row.
        const TRows before = Rows(db, "SELECT * FROM tablatures, directories, errors ORDER BY 1");
        const TRows info = Rows(db, "SELECT * FROM dbinfo");
        const TScanResult r = Scan({dir / "new"}, db);
        EXPECT_EQ(r.Failure, db + ": Cannot write database");
        EXPECT_EQ(Rows(db, "SELECT * FROM tablatures, directories, errors ORDER BY 1"), before);
        EXPECT_EQ(Column(db, "SELECT title FROM tablatures"), (std::vector<std::string>{"One"}));
        EXPECT_EQ(Rows(db, "SELECT * FROM dbinfo"), info);
        EXPECT_EQ(Column(db, "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"),
                  (std::vector<std::string>{"ialbum", "iartist"}));
    }
}

TEST(ScanThread, CatalogueThatCannotBeWrittenIsAFailure) {
    TTempDir dir;
    WriteFile(dir / "tabs/a.gp5", Gp5File("A"));
    const std::string text = "plain text, not a catalogue; it must survive the attempt unchanged";
    WriteFile(dir / "notes.db3", text);
    struct Case {
        std::string Db;
        std::string Failure;
    } cases[] = {
        {dir / "no-such-folder/tabs.db3", dir / "no-such-folder/tabs.db3: Cannot create database"},
        {dir / "notes.db3", dir / "notes.db3: Cannot create database"},
        {dir / "tabs", dir / "tabs: Cannot create database"},
    };
    for (const Case& c : cases) {
        TRecordedProgress progress;
        const TScanResult r = Scan({dir / "tabs"}, c.Db, ttAll, &progress);
        EXPECT_EQ(r.Failure, c.Failure);
        // No announcement at all: each of these catalogues fails before the walk begins.
        EXPECT_TRUE(progress.Shown.empty()) << c.Db;
    }
    // A catalogue path longer than the path buffer is refused, not cut to a shorter, valid one.
    std::string cut = dir.Path + "/";
    // Pads with "./" (or a last "/") until the path is TabPathSize - 1 bytes long; each pad still
    // names dir/cut.db3. Adding ".long" passes the buffer, and a path cut to fit would create
    // cut.db3, which must not happen.
    while (cut.size() + std::strlen("cut.db3") < TabPathSize - 1)
        cut += cut.size() + std::strlen("cut.db3") + 2 <= TabPathSize - 1 ? "./" : "/";
    cut += "cut.db3";
    ASSERT_EQ(cut.size(), TabPathSize - 1);
    EXPECT_NE(Scan({dir / "tabs"}, cut + ".long").Failure, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "cut.db3"));

    // The text file that could not become a catalogue is left byte for byte as it was.
    std::ifstream in(dir / "notes.db3");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);

    // An empty file is an empty database: it becomes a catalogue, with a note in the errors.
    WriteFile(dir / "empty.db3", "");
    // The error line is keyed by the catalogue's own path, not by a scanned file.
    const TScanResult r = Scan({dir / "tabs"}, dir / "empty.db3");
    EXPECT_EQ(r.Failure, "");
    EXPECT_EQ(r.Added, 1);
    EXPECT_EQ(Rows(dir / "empty.db3", "SELECT filename, error FROM errors"),
              (TRows{{dir / "empty.db3", "Database file corrupted; recreating."}}));
}

} // namespace
