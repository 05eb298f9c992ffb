/*
 * Reads the version a catalogue records in dbinfo and brings an older catalogue up to
 * CatalogueVersion. CheckCatalogueVersion reads the version and, only when it is lower, begins a
 * transaction, reads it again, refuses a database holding foreign tables, runs each upgrade step
 * above the version found, and commits. Failures throw: SQLite's as EDatabaseError, a missing or
 * non-numeric version as ECatalogueVersionError.
 */
#include "catalogue/CatalogueVersion.h"

#include "base/FillText.h"
#include "base/Translate.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueStore.h"
#include "catalogue/DatabaseError.h"

#include <charconv>

namespace {

void Run(TSqlConnection& db, const char* sql) {
    if (!db.Exec(sql))
        ThrowDatabaseError(db.LastError());
}

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // Example: " 12\t" gives first 1 and last 2, so substr(1, 2) is "12".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

bool ParseWholeNumber(std::string_view text, int& value) {
    text = TrimBlanks(text);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    // from_chars takes no leading '+', hence its removal; the end check rejects trailing text such
    // as "3a", and a value beyond int fails with result_out_of_range.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

int ReadCatalogueVersion(TSqlConnection& db) {
    TSqlStatement query;
    if (!query.Prepare(db, "SELECT * FROM dbinfo WHERE iKey='db_ver';"))
        ThrowDatabaseError(query.LastError());
    const int rc = query.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        db.NoteError(query.LastError());
        ThrowDatabaseError(query.LastError());
    }
    // No db_ver row, or a NULL value, counts as no recorded version.
    if (rc == SQLITE_DONE || query.ColumnCount() < 2 || query.ColumnIsNull(1))
        throw ECatalogueVersionError(Tr("The catalogue does not record its version"));
    const std::string text = query.ColumnText(1);
    int version = 0;
    if (!ParseWholeNumber(text, version))
        throw ECatalogueVersionError(FillText(Tr("The catalogue's version \"%s\" is not a number"), {text}));
    return version;
}

void CheckCatalogueVersion(TSqlConnection& db) {
    if (ReadCatalogueVersion(db) >= CatalogueVersion)
        return;
    TSqlTransaction upgrading;
    if (!upgrading.Begin(db))
        ThrowDatabaseError(db.LastError());
    // Read again under the write lock: another program may have upgraded the file meanwhile.
    const int version = ReadCatalogueVersion(db);
    // The foreign-table check is made only when an upgrade is about to write.
    if (version < CatalogueVersion && HoldsForeignTables(db))
        throw EDatabaseError(ForeignDatabaseText());
    // The steps run in order, so a version 1 catalogue gets both and a version 2 catalogue only
    // the third.
    if (version < 2)
        UpgradeToVersion2(db);
    if (version < 3)
        UpgradeToVersion3(db);
    if (!upgrading.Commit())
        ThrowDatabaseError(db.LastError());
}

void UpgradeToVersion2(TSqlConnection& db) {
    Run(db, CreateErrorsSql);
    Run(db, "UPDATE dbinfo SET iValue=2 WHERE iKey='db_ver';");
}

void UpgradeToVersion3(TSqlConnection& db) {
    Run(db, "ALTER TABLE tablatures ADD COLUMN filedate VARCHAR(20);");
    Run(db, "UPDATE dbinfo SET iValue=3 WHERE iKey='db_ver';");
}
