#include "catalogue/CatalogueFile.h"

#include "base/Translate.h"
#include "catalogue/DatabaseError.h"

#include <vector>

namespace {

const char* const CatalogueTables[] = {"tablatures", "directories", "errors", "dbinfo"};

bool IsCatalogueTable(const std::string& name) {
    // SQLite's own tables (sqlite_sequence, sqlite_stat1) may be in any database.
    if (sqlite3_strnicmp(name.c_str(), "sqlite_", 7) == 0)
        return true;
    for (const char* table : CatalogueTables)
        if (sqlite3_stricmp(name.c_str(), table) == 0)
            return true;
    return false;
}

enum class TTables { Catalogue, Foreign, Locked, Unreadable };

TTables ReadTables(TSqlConnection& db) {
    TSqlStatement tables;
    if (!tables.Prepare(db, "SELECT name FROM main.sqlite_master WHERE type = 'table';"))
        return db.Busy() ? TTables::Locked : TTables::Unreadable;
    for (int rc = tables.Step(); rc != SQLITE_DONE; rc = tables.Step()) {
        if (rc != SQLITE_ROW) {
            db.NoteError(tables.LastError());
            return db.Busy() ? TTables::Locked : TTables::Unreadable;
        }
        if (!IsCatalogueTable(tables.ColumnText(0)))
            return TTables::Foreign;
    }
    return TTables::Catalogue;
}

} // namespace

bool HoldsForeignTables(TSqlConnection& db) {
    return ReadTables(db) == TTables::Foreign;
}

std::string ForeignDatabaseText() {
    return Tr("The file is a database of another program (it holds tables that are not a catalogue's); it "
              "was left unchanged");
}

std::string ScanRefusal(const std::string& path, int lockWaitMs) {
    TSqlConnection db;
    // Without SQLITE_OPEN_CREATE: the scan's own opening decides about a missing file.
    if (!db.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX))
        return {};
    sqlite3_busy_timeout(db.Handle(), lockWaitMs);
    switch (ReadTables(db)) {
    case TTables::Locked:
        return LockedCatalogueText();
    case TTables::Foreign:
        return ForeignDatabaseText();
    case TTables::Unreadable:
        return {};
    case TTables::Catalogue:
        break;
    }
    // Another program that is writing to the file (it holds the write lock without keeping
    // readers out) would make the scan's write wait and fail. Taking the lock writes nothing.
    if (!db.Exec("BEGIN IMMEDIATE;"))
        return db.Busy() ? LockedCatalogueText() : std::string();
    db.Exec("ROLLBACK;");
    return {};
}
