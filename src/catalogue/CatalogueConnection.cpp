#include "catalogue/CatalogueConnection.h"

#include "base/Translate.h"
#include "catalogue/CatalogueVersion.h"

#include <algorithm>
#include <filesystem>
#include <thread>

namespace {

void OpenOrThrow(TSqlConnection& db, const std::string& file, int flags) {
    if (!db.Open(file, flags))
        ThrowDatabaseError(db.LastError());
}

bool Prepares(TSqlConnection& db, const char* sql) {
    TSqlStatement probe;
    return probe.Prepare(db, sql);
}

void RunOrThrow(TSqlConnection& db, const char* sql) {
    if (!db.Exec(sql))
        ThrowDatabaseError(db.LastError());
}

// What an older catalogue lacks is read as empty through temporary views, which come before the
// file's own tables by name and live in the connection's memory only.
void AddMissingParts(TSqlConnection& db) {
    if (Prepares(db, "SELECT * FROM main.tablatures LIMIT 0;") &&
        !Prepares(db, "SELECT filedate FROM main.tablatures LIMIT 0;"))
        RunOrThrow(db, "CREATE TEMP VIEW tablatures AS SELECT *, NULL AS filedate FROM main.tablatures;");
    if (!Prepares(db, "SELECT * FROM main.errors LIMIT 0;"))
        RunOrThrow(db, "CREATE TEMP VIEW errors(id, filename, error) AS SELECT NULL, NULL, NULL WHERE 0;");
}

unsigned SortThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

} // namespace

void TCatalogueConnection::Open(const std::string& path, TOldCatalogue old) {
    Forget();
    std::error_code ec;
    if (std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found)
        throw EDatabaseError(Tr("File not found"));
    // An absolute path, so that a reader opened later from another folder finds the same file.
    const std::string file = std::filesystem::absolute(path, ec).string();
    {
        // Without SQLITE_OPEN_CREATE: a file removed meanwhile is not created. Writable even when
        // the catalogue is only read, so that the journal of a write that was cut off is rolled
        // back before anything reads the file.
        TSqlConnection checking;
        OpenOrThrow(checking, file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        try {
            if (old == TOldCatalogue::Upgrade)
                CheckCatalogueVersion(checking);
            else
                ReadCatalogueVersion(checking);
        } catch (const ECatalogueVersionError&) {
            throw;
        } catch (const EDatabaseError&) {
            if (checking.Busy())
                throw EDatabaseError(LockedCatalogueText());
            // The version was read, but the upgrade could not write: read the file as it is.
            if (checking.LastErrorCode() != SQLITE_READONLY)
                throw;
        }
    }
    OpenReading(file);
    FilePath = path;
}

void TCatalogueConnection::OpenReader(const TCatalogueConnection& source) {
    Forget();
    if (!source.IsOpen())
        throw EDatabaseError(Tr("Database not loaded"));
    OpenReading(source.AbsolutePath);
    FilePath = source.FilePath;
}

void TCatalogueConnection::Forget() {
    Db = TSqlConnection();
    FilePath.clear();
    AbsolutePath.clear();
}

void TCatalogueConnection::OpenReading(const std::string& file) {
    TSqlConnection reading;
    OpenOrThrow(reading, file, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX);
    AddMissingParts(reading);
    // Read-only already; queries-only also refuses temporary tables.
    if (!reading.Exec("PRAGMA query_only = ON;"))
        ThrowDatabaseError(reading.LastError());
    // Large sorts (the default title order of every tablature) spread over the cores; only a
    // speed setting, so its failure is of no concern.
    reading.Exec(("PRAGMA threads = " + std::to_string(SortThreads()) + ";").c_str());
    Db = std::move(reading);
    AbsolutePath = file;
}

bool TCatalogueConnection::Close() {
    if (!Db.Close())
        return false;
    FilePath.clear();
    AbsolutePath.clear();
    return true;
}

TSqlStatement TCatalogueConnection::Prepare(std::string_view sql) {
    if (!Db.IsOpen())
        throw EDatabaseError(Tr("Database not loaded"));
    TSqlStatement statement;
    if (!statement.Prepare(Db, sql))
        ThrowDatabaseError(statement.LastError());
    return statement;
}

bool TCatalogueConnection::Step(TSqlStatement& statement) {
    if (!Db.IsOpen())
        throw EDatabaseError(Tr("Database not loaded"));
    const int rc = statement.Step();
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return rc == SQLITE_ROW;
    ThrowDatabaseError(statement.LastError());
}

int ColumnIndex(const TSqlStatement& statement, const char* name) {
    for (int c = 0; c < statement.ColumnCount(); ++c)
        if (sqlite3_stricmp(statement.ColumnName(c).c_str(), name) == 0)
            return c;
    return -1;
}
