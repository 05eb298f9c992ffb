#pragma once

#include "catalogue/Sqlite.h"
#include "catalogue/TextConvert.h"
#include "readers/TabInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr int CatalogueVersion = 3;

// The CREATE TABLE statements of the current schema, in the order they are run.
extern const char* const CreateTablaturesSql;
extern const char* const CreateDirectoriesSql;
extern const char* const CreateErrorsSql;
extern const char* const CreateDbInfoSql;

// One failure gathered by a scan: the file (or the catalogue, for a failure of the whole scan) and
// the message. Kept apart rather than joined with "|", since a Linux file name may contain "|".
struct TScanError {
    std::string FileName;
    std::string Message;
};

// The SQLite library is linked with the program, so it is always there.
inline bool LoadSQLite() {
    return true;
}
inline void UnloadSQLite() {}

// Every write to a catalogue file. Operations answer with booleans only, false when anything of
// the write failed; LastError() keeps SQLite's message of the last failure for logs and tests.
//
// Atomicity: CreateCatalogue, ClearCatalogue, WriteDirectories and BeginTablatures join one write
// transaction, and so do IndexTablatures, WriteErrors and WriteInfo while it is open; Commit (or
// EndTablatures, which rebuilds the indexes first) commits it. Until that commit the file keeps the
// previous catalogue whole (rows, indexes, folder list, error list and statistics), whatever
// happens to the process; closing or destroying the store before it rolls the transaction back.
// A write of the transaction that fails rolls it back at once; nothing joins it after that, and
// the next Commit answers false. WriteErrors and WriteInfo outside it run in transactions of their
// own.
//
// Thread safety: none; one thread uses a store at a time.
class TCatalogueStore {
public:
    // codePage: the legacy code page of teAnsi texts as iconv names it; "" follows the interface
    // language.
    explicit TCatalogueStore(const std::string& codePage = "");
    ~TCatalogueStore();
    TCatalogueStore(const TCatalogueStore&) = delete;
    TCatalogueStore& operator=(const TCatalogueStore&) = delete;

    // Opens an existing catalogue; false when the file is not a current catalogue (not a
    // database, or without the tables and columns a scan writes).
    bool OpenCatalogue(const std::string& path);
    // Opens or creates the file and creates the four tables within the write transaction, so the
    // file holds none of them before the commit; false when any of them exists.
    bool CreateCatalogue(const std::string& path);
    bool ClearCatalogue();
    bool WriteDirectories(const std::vector<std::string>& dirs);
    bool BeginTablatures();
    bool AddTablature(const TabInfo& info);
    // Rebuilds the indexes within the write transaction.
    bool IndexTablatures();
    // IndexTablatures, then Commit.
    bool EndTablatures();
    bool WriteErrors(const std::vector<TScanError>& errors);
    bool WriteInfo(int64_t elapsedMs, int errorCount);
    // Commits the write transaction; false when none is open, a write of it failed, or the commit
    // failed (it is then rolled back).
    bool Commit();
    bool CloseCatalogue();

    std::string LastError() const { return Db.LastError(); }

private:
    bool OpenFile(const std::string& path, int flags);
    bool IsCurrentCatalogue();
    bool JoinWriteTransaction();
    bool Joined(bool written);
    bool WriteWhole(const std::function<bool()>& write);
    bool RunAll(const char* const* statements, size_t count, bool stopAtFailure);
    bool RunNoted(TSqlStatement& statement);
    void BindAnsiField(int index, const char* field, std::string& buffer);
    void BindUtf8Field(int index, const char* field, std::string& buffer);
    void BindUtf16Field(int index, const char* field, std::string& buffer);

    TSqlConnection Db;
    TSqlStatement Insert;
    TSqlTransaction Writing;
    // A write of the transaction failed and rolled it back.
    bool WriteFailed = false;
    TAnsiDecoder Ansi;
    // Converted texts of the row being inserted; bound without copies, reused from row to row.
    std::string Texts[5];
    char FileDateText[24];
};

// "yyyy-mm-dd hh:nn" of a packed DOS date and time; false when it is no valid date.
bool FormatDosDateTime(uint32_t packed, char (&text)[24]);
// Packs a local time into the DOS form; 0 (which is no valid date) outside 1980 to 2107.
uint32_t PackDosDateTime(int64_t unixSeconds);
