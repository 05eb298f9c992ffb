#pragma once

#include "ByteBuilder.h"
#include "catalogue/Sqlite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A folder under the system's temporary folder (or under base), removed with everything in it.
class TTempDir {
public:
    explicit TTempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::string pattern = (base / "quiravel-test-XXXXXX").string();
        Path = mkdtemp(pattern.data()) ? pattern : "";
        EXPECT_FALSE(Path.empty());
    }
    ~TTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    std::string operator/(const std::string& name) const { return Path + "/" + name; }
    std::string Path;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A Guitar Pro 5 header: the version text, then six size-prefixed blocks (title, subtitle,
// artist, album, words, music).
inline std::string Gp5File(const std::string& title, const std::string& artist = "",
                           const std::string& album = "", const std::string& words = "",
                           const std::string& music = "") {
    const std::string version = "FICHIER GUITAR PRO v5.00";
    ByteBuilder b;
    b.Byte(static_cast<uint8_t>(version.size())).Bytes(version).Fill(30 - version.size());
    for (const std::string* text : {&title, &title, &artist, &album, &words, &music})
        b.Dword(static_cast<uint32_t>(text->size() + 1)).ByteString(*text);
    return b.Str();
}

constexpr const char* Null = "<NULL>";

// Every row of a query as texts, NULL as Null. Opened read-write, as the program opens a
// catalogue, so that a journal left by a killed writer is rolled back.
inline std::vector<std::vector<std::string>> Rows(const std::string& dbPath, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    TSqlConnection db;
    if (!db.Open(dbPath, SQLITE_OPEN_READWRITE)) {
        ADD_FAILURE() << dbPath << ": " << db.LastError();
        return rows;
    }
    TSqlStatement query;
    if (!query.Prepare(db, sql)) {
        ADD_FAILURE() << sql << ": " << db.LastError();
        return rows;
    }
    while (query.Step() == SQLITE_ROW) {
        rows.emplace_back();
        for (int c = 0; c < query.ColumnCount(); ++c)
            rows.back().push_back(query.ColumnIsNull(c) ? Null : query.ColumnText(c));
    }
    return rows;
}

using TRows = std::vector<std::vector<std::string>>;

// Rebuilds table with the CREATE TABLE statement create, keeping its rows.
inline void RebuildTable(const std::string& path, const std::string& table, const std::string& create) {
    TSqlConnection db;
    ASSERT_TRUE(db.Open(path, SQLITE_OPEN_READWRITE)) << db.LastError();
    const std::string sql = "PRAGMA ignore_check_constraints = ON; BEGIN; ALTER TABLE " + table +
                            " RENAME TO rebuilt; " + create + "; INSERT INTO " + table +
                            " SELECT * FROM rebuilt; DROP TABLE rebuilt; COMMIT;";
    ASSERT_TRUE(db.Exec(sql.c_str())) << sql << ": " << db.LastError();
}

// ", CONSTRAINT refused CHECK (a IS NOT a OR b IS NOT b ...)" over every column of table, so that
// an update of any column is checked as well.
inline std::string RefusedConstraint(const std::string& path, const std::string& table) {
    std::string check;
    for (const std::vector<std::string>& column : Rows(path, "PRAGMA table_info(" + table + ")"))
        check += (check.empty() ? "" : " OR ") + column[1] + " IS NOT " + column[1];
    return ", CONSTRAINT refused CHECK (" + check + ")";
}

inline std::string CreateSql(const std::string& path, const std::string& table) {
    const TRows sql =
        Rows(path, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '" + table + "'");
    EXPECT_EQ(sql.size(), 1u) << table;
    return sql.empty() ? std::string() : sql[0][0];
}

// Makes every later insert into or update of table fail with "CHECK constraint failed: refused",
// its rows kept. A constraint, since the program's connections run no triggers.
inline void RefuseWrites(const std::string& path, const std::string& table) {
    std::string create = CreateSql(path, table);
    create.insert(create.rfind(')'), RefusedConstraint(path, table));
    RebuildTable(path, table, create);
}

// Undoes RefuseWrites.
inline void AllowWrites(const std::string& path, const std::string& table) {
    std::string create = CreateSql(path, table);
    const std::string constraint = RefusedConstraint(path, table);
    const size_t at = create.find(constraint);
    ASSERT_NE(at, std::string::npos) << create;
    RebuildTable(path, table, create.erase(at, constraint.size()));
}
