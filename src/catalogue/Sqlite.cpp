/*
 * Wraps the SQLite C interface so that every opened connection is locked down and every failure
 * leaves a message and a code behind. Open and OpenInMemory share one private opener that masks
 * URI handling out of the flags, turns on extended result codes and switches off triggers, schema
 * trust, extension loading and FTS3 tokenizers before it keeps the handle. Failures are recorded
 * on the connection under its mutex, and a failed Prepare records its message there too.
 * TSqlStatement prepares against a connection, binds without copying, steps and resets.
 * TSqlTransaction runs BEGIN through Exec and holds the connection until COMMIT succeeds or it
 * rolls back.
 */
#include "catalogue/Sqlite.h"

namespace {

// Sets a yes-or-no option of the connection; true when it took the value.
bool SetOption(sqlite3* db, int option, int value) {
    // now starts at -1, which is neither 0 nor 1, so the comparison only passes when SQLite
    // reports back the value it actually holds.
    int now = -1;
    return sqlite3_db_config(db, option, value, &now) == SQLITE_OK && now == value;
}

// Turns off everything through which a file could make the connection run code of its own.
bool LockDown(sqlite3* db) {
    // The && chain stops at the first option that did not take, leaving the later ones unset;
    // OpenName then drops the whole handle.
    return SetOption(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0) &&
           SetOption(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0) &&
           SetOption(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0) &&
           SetOption(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0) &&
           SetOption(db, SQLITE_DBCONFIG_DEFENSIVE, 1);
}

// path as a name SQLite takes for a file: a relative path gets "./" in front, so that neither
// "file:..." nor ":memory:" nor "" can mean anything but a file.
std::string PlainFileName(const std::string& path) {
    // "data/a.db" becomes "./data/a.db" and "file:x.db" becomes "./file:x.db", while "/srv/a.db"
    // is kept as it is.
    return !path.empty() && path.front() == '/' ? path : "./" + path;
}

} // namespace

bool TSqlConnection::Open(const std::string& path, int flags) {
    return OpenName(PlainFileName(path), flags);
}

bool TSqlConnection::OpenInMemory(int flags) {
    return OpenName(":memory:", flags);
}

bool TSqlConnection::OpenName(const std::string& name, int flags) {
    // Resetting first closes any earlier connection and clears the last failure, so a failed open
    // leaves the object closed with only this attempt's error.
    Db.reset();
    Error.clear();
    ErrorCode = SQLITE_OK;
    sqlite3* raw = nullptr;
    // SQLITE_OPEN_URI is masked out of the caller's flags, so the name is read as a URI on no
    // account, even when the caller asked for it.
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags & ~SQLITE_OPEN_URI, nullptr);
    // Owned before the result is looked at: a failed open may still hand back a handle.
    TSqliteHandle handle(raw);
    if (rc != SQLITE_OK) {
        // With a handle, SQLite has the specific message; without one, only the generic text of rc
        // is available.
        Error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        ErrorCode = rc;
        return false;
    }
    // The extended codes are what NoteError records; LastErrorCode masks them back to the primary
    // code.
    sqlite3_extended_result_codes(raw, 1);
    // On this path handle goes out of scope and closes the connection, so Db stays empty and
    // ErrorCode stays SQLITE_OK.
    if (!LockDown(raw)) {
        Error = "cannot turn off triggers and extensions";
        return false;
    }
    Db = std::move(handle);
    return true;
}

bool TSqlConnection::Close() {
    if (!Db)
        return true;
    // sqlite3_close, unlike the deleter's sqlite3_close_v2, refuses while statements are
    // unfinalized; Db then keeps the handle so the caller can finalize them and retry.
    const int rc = sqlite3_close(Db.get());
    if (rc != SQLITE_OK) {
        NoteError();
        return false;
    }
    (void)Db.release();
    return true;
}

bool TSqlConnection::Exec(const char* sql) {
    if (!Db) {
        Error = "not open";
        return false;
    }
    // The lock spans the call and the error read, so the message stored belongs to this call and
    // not to another thread's.
    TSqlMutexLock lock(Db.get());
    char* message = nullptr;
    const int rc = sqlite3_exec(Db.get(), sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // message is allocated by SQLite and freed below on both paths.
        Error = message ? message : sqlite3_errstr(rc);
        ErrorCode = rc;
    }
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

std::string TSqlConnection::LastError() const {
    TSqlMutexLock lock(Db.get());
    return Error;
}

int TSqlConnection::LastErrorCode() const {
    TSqlMutexLock lock(Db.get());
    // Masking keeps the primary code: SQLITE_BUSY_SNAPSHOT (517) becomes SQLITE_BUSY (5).
    return ErrorCode & 0xFF;
}

bool TSqlConnection::Busy() const {
    const int rc = LastErrorCode();
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

void TSqlConnection::NoteError() {
    TSqlMutexLock lock(Db.get());
    Error = Db ? sqlite3_errmsg(Db.get()) : "not open";
    ErrorCode = Db ? sqlite3_extended_errcode(Db.get()) : SQLITE_MISUSE;
}

void TSqlConnection::NoteError(std::string message) {
    TSqlMutexLock lock(Db.get());
    Error = std::move(message);
    ErrorCode = Db ? sqlite3_extended_errcode(Db.get()) : SQLITE_MISUSE;
}

bool TSqlStatement::Prepare(TSqlConnection& db, std::string_view sql) {
    Stmt.reset();
    Error.clear();
    if (!db.IsOpen()) {
        Error = "not open";
        db.NoteError(Error);
        return false;
    }
    TSqlMutexLock lock(db.Handle());
    sqlite3_stmt* raw = nullptr;
    // Passing the size lets sql be a view without a trailing NUL; with a null tail pointer, only
    // the first statement in it is compiled.
    const int rc = sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    Stmt.reset(raw);
    // Blank or comment-only SQL prepares successfully but yields no statement; it is refused as
    // "empty statement".
    if (rc != SQLITE_OK || !raw) {
        Error = rc != SQLITE_OK ? sqlite3_errmsg(db.Handle()) : "empty statement";
        db.NoteError(Error);
        Stmt.reset();
        return false;
    }
    return true;
}

bool TSqlStatement::Finalize() {
    if (!Stmt)
        return true;
    // The handle is released before finalizing, so Stmt is empty whatever the result.
    return sqlite3_finalize(Stmt.release()) == SQLITE_OK;
}

void TSqlStatement::BindText(int index, std::string_view text) {
    // SQLITE_STATIC tells SQLite not to copy, which is why the caller must keep text alive until
    // the statement is reset.
    sqlite3_bind_text(Stmt.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void TSqlStatement::BindText16(int index, const char16_t* text, size_t units) {
    // The length is in bytes: 5 UTF-16 units are passed as 10.
    sqlite3_bind_text16(Stmt.get(), index, text, static_cast<int>(units * 2), SQLITE_STATIC);
}

void TSqlStatement::BindInt(int index, int32_t value) {
    sqlite3_bind_int(Stmt.get(), index, value);
}

void TSqlStatement::BindInt64(int index, int64_t value) {
    sqlite3_bind_int64(Stmt.get(), index, value);
}

void TSqlStatement::BindNull(int index) {
    sqlite3_bind_null(Stmt.get(), index);
}

int TSqlStatement::Step() {
    if (!Stmt) {
        Error = sqlite3_errstr(SQLITE_MISUSE);
        return SQLITE_MISUSE;
    }
    // The lock is taken on the connection the statement was prepared on, which stays valid even if
    // the TSqlConnection object was moved or reopened.
    sqlite3* db = sqlite3_db_handle(Stmt.get());
    TSqlMutexLock lock(db);
    const int rc = sqlite3_step(Stmt.get());
    // A row and completion are not errors, so only other codes replace Error.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Error = sqlite3_errmsg(db);
    return rc;
}

bool TSqlStatement::Run() {
    // A SELECT that yields a row gives false here. The reset makes the statement ready to run
    // again, with its bindings kept.
    const bool done = Step() == SQLITE_DONE;
    Reset();
    return done;
}

void TSqlStatement::Reset() {
    sqlite3_reset(Stmt.get());
}

std::string TSqlStatement::ColumnText(int column) const {
    // Text is fetched before the byte count so the count matches the converted UTF-8; passing that
    // count keeps embedded NULs.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt.get(), column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(Stmt.get(), column)))
                : std::string();
}

std::string TSqlStatement::ColumnName(int column) const {
    const char* name = sqlite3_column_name(Stmt.get(), column);
    return name ? name : "";
}

bool TSqlTransaction::Begin(TSqlConnection& db, const char* beginSql) {
    // A transaction this object already holds is rolled back before a new one begins.
    Rollback();
    if (!db.Exec(beginSql))
        return false;
    // Db is set only after BEGIN succeeded, so the destructor never rolls back a transaction that
    // was not started.
    Db = &db;
    return true;
}

bool TSqlTransaction::Commit() {
    if (!Db)
        return false;
    if (!Db->Exec("COMMIT;"))
        return false;
    // Db is cleared only on success; after a failed COMMIT, Rollback still finds the connection.
    Db = nullptr;
    return true;
}

void TSqlTransaction::Rollback() noexcept {
    if (!Db)
        return;
    // After some failures SQLite has already rolled back by itself; a second ROLLBACK would fail.
    if (Db->InTransaction())
        sqlite3_exec(Db->Handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
    // Cleared whether or not ROLLBACK ran; its result is ignored, since this runs in the
    // destructor and is noexcept.
    Db = nullptr;
}
