// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/sqlite_db.h"

#include <sqlite3.h>

#include <cerrno>
#include <string>

namespace corvane {
namespace {

// Only Create adds SQLITE_OPEN_CREATE, so opening a missing file in ReadWrite mode fails in the
// constructor instead of making an empty database.
int OpenFlags(SqliteDb::Mode mode)
{
    switch (mode) {
        case SqliteDb::Mode::ReadOnly: return SQLITE_OPEN_READONLY;
        case SqliteDb::Mode::ReadWrite: return SQLITE_OPEN_READWRITE;
        case SqliteDb::Mode::Create: return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    // A value outside the three listed modes falls back to read-only.
    return SQLITE_OPEN_READONLY;
}

}  // namespace

SqliteDb::SqliteDb(const std::string& path, Mode mode)
{
    // SQLITE_OPEN_NOMUTEX opens the connection in multi-thread mode, so one connection and its
    // statements must be used by one thread at a time.
    const int code =
        sqlite3_open_v2(path.c_str(), &db_, OpenFlags(mode) | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still hands back a handle that carries the message. When none
        // could be allocated, db_ is null and the text comes from the code alone.
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        const int extended = db_ != nullptr ? sqlite3_extended_errcode(db_) : code;
        // The handle from a failed open must still be closed. sqlite3_close accepts null.
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(extended, message, errno);
    }
    // With extended codes on, errors carry their extended bits, such as SQLITE_BUSY_SNAPSHOT.
    // SqliteError::PrimaryCode masks those bits off.
    sqlite3_extended_result_codes(db_, 1);
}

SqliteDb::~SqliteDb() { sqlite3_close(db_); }

// The connection's own extended code wins. Only when it reports SQLITE_OK is the caller's code
// used instead.
SqliteError SqliteDb::ErrorOf(int code) const
{
    const int extended = sqlite3_extended_errcode(db_);
    return SqliteError(extended != SQLITE_OK ? extended : code, sqlite3_errmsg(db_),
                       sqlite3_system_errno(db_));
}

void SqliteDb::Fail(int code) const { throw ErrorOf(code); }

// sqlite3_exec runs each statement in `sql` in turn and stops at the first failure. Its message is
// allocated by SQLite, so it is copied before sqlite3_free releases it.
void SqliteDb::Execute(const char* sql)
{
    char* error = nullptr;
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        const std::string message = error != nullptr ? error : sqlite3_errstr(code);
        sqlite3_free(error);
        throw SqliteError(sqlite3_extended_errcode(db_), message, sqlite3_system_errno(db_));
    }
}

std::int64_t SqliteDb::PragmaInteger(const char* name)
{
    SqliteStatement pragma(*this, std::string("PRAGMA ") + name);
    return pragma.Step() ? pragma.Integer(0) : 0;
}

void SqliteDb::SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

std::int64_t SqliteDb::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int SqliteDb::Changes() const { return sqlite3_changes(db_); }

// The explicit length lets `sql` be a view with no terminating zero. On failure the statement is
// null and Fail throws, so nothing is left to finalize.
SqliteStatement::SqliteStatement(SqliteDb& db, std::string_view sql) : db_(db)
{
    const int code = sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()),
                                        &statement_, nullptr);
    if (code != SQLITE_OK) {
        db_.Fail(code);
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value)
{
    if (const int code = sqlite3_bind_int64(statement_, index, value); code != SQLITE_OK) {
        db_.Fail(code);
    }
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value)
{
    if (const int code = sqlite3_bind_double(statement_, index, value); code != SQLITE_OK) {
        db_.Fail(code);
    }
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the text before returning, so the caller's buffer may go away
// right after Bind.
SqliteStatement& SqliteStatement::Bind(int index, std::string_view text)
{
    const int code = sqlite3_bind_text64(statement_, index, text.data(), text.size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
    if (code != SQLITE_OK) {
        db_.Fail(code);
    }
    return *this;
}

// The bytes are copied as well. If an empty span's data() is null, SQLite stores NULL rather than
// a zero-length blob.
SqliteStatement& SqliteStatement::Bind(int index, std::span<const std::uint8_t> bytes)
{
    const int code =
        sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    if (code != SQLITE_OK) {
        db_.Fail(code);
    }
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index)
{
    if (const int code = sqlite3_bind_null(statement_, index); code != SQLITE_OK) {
        db_.Fail(code);
    }
    return *this;
}

bool SqliteStatement::Step()
{
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    // The error as it stands now: resetting the statement may change it.
    const SqliteError error = db_.ErrorOf(code);
    // The reset leaves the statement ready to be stepped again or finalized after the throw.
    sqlite3_reset(statement_);
    throw error;
}

// Any rows are stepped through and dropped.
void SqliteStatement::Run()
{
    while (Step()) {
    }
    Reset();
}

// Clearing the bindings sets every parameter to NULL until it is bound again.
void SqliteStatement::Reset()
{
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool SqliteStatement::IsNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::Integer(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

double SqliteStatement::Real(int column) const { return sqlite3_column_double(statement_, column); }

// The text is fetched before its byte count, so the size matches the UTF-8 form. A NULL column
// gives an empty string, and IsNull tells the two apart.
std::string SqliteStatement::Text(int column) const
{
    const auto* text = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return text != nullptr
               ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
               : std::string();
}

std::optional<std::int64_t> SqliteStatement::OptionalInteger(int column) const
{
    if (IsNull(column)) {
        return std::nullopt;
    }
    return Integer(column);
}

// Autocommit is 0 when this connection already has a transaction open. In that case `kind` is
// ignored and a savepoint is used.
SqliteTransaction::SqliteTransaction(SqliteDb& db, Kind kind)
    : db_(db), nested_(sqlite3_get_autocommit(db.Handle()) == 0)
{
    if (nested_) {
        db_.Execute("SAVEPOINT nested");
    } else {
        // DEFERRED takes no lock until the first read.
        db_.Execute(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
    }
}

// ROLLBACK TO undoes the savepoint's changes but keeps the savepoint, and RELEASE then drops it,
// so the outer transaction goes on.
SqliteTransaction::~SqliteTransaction()
{
    if (open_) {
        // A rollback that fails leaves SQLite to roll back when the
        // connection closes; nothing half-written is ever committed.
        sqlite3_exec(db_.Handle(), nested_ ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK",
                     nullptr, nullptr, nullptr);
    }
}

void SqliteTransaction::Commit()
{
    db_.Execute(nested_ ? "RELEASE nested" : "COMMIT");
    // open_ is cleared only after the commit succeeds. A commit that throws therefore still leaves
    // the destructor to roll back.
    open_ = false;
}

}  // namespace corvane
