// SPDX-License-Identifier: GPL-3.0-or-later
// A small RAII layer over the SQLite C API: a connection, prepared
// statements with bound parameters (never text pasted into SQL), and a
// transaction that rolls back unless committed. Every failure throws an
// SqliteError carrying SQLite's extended result code and message.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace corvane {

class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message, int systemErrno = 0)
        : std::runtime_error(message), code_(code), systemErrno_(systemErrno)
    {
    }
    // SQLite's extended result code (SQLITE_BUSY, SQLITE_FULL, ...).
    int Code() const { return code_; }
    // The primary result code, without the extended bits.
    int PrimaryCode() const { return code_ & 0xFF; }
    // The operating system's error behind an I/O error (an errno value),
    // taken when it happened: a rollback after it forgets it.
    int SystemErrno() const { return systemErrno_; }

private:
    int code_;
    int systemErrno_;
};

class SqliteDb {
public:
    // Opens `path` read-write, created when `create` (else it must exist),
    // or read-only.
    enum class Mode { ReadOnly, ReadWrite, Create };
    SqliteDb(const std::string& path, Mode mode);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Runs SQL of our own (no parameters): schema, pragmas.
    void Execute(const char* sql);
    // An integer pragma's value, e.g. "user_version".
    std::int64_t PragmaInteger(const char* name);
    void SetBusyTimeout(int milliseconds);
    std::int64_t LastInsertId() const;
    int Changes() const;
    sqlite3* Handle() const { return db_; }
    // The connection's last error, `code` when it has none of its own.
    SqliteError ErrorOf(int code) const;
    [[noreturn]] void Fail(int code) const;

private:
    sqlite3* db_ = nullptr;
};

class SqliteStatement {
public:
    SqliteStatement(SqliteDb& db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1, as SQLite's do.
    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, int value) { return Bind(index, std::int64_t{value}); }
    SqliteStatement& Bind(int index, double value);
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& Bind(int index, std::span<const std::uint8_t> bytes);
    SqliteStatement& BindNull(int index);
    template <typename T>
    SqliteStatement& Bind(int index, const std::optional<T>& value)
    {
        return value ? Bind(index, *value) : BindNull(index);
    }

    // True while a row is there to read; false once the statement is done.
    bool Step();
    // Steps a statement that returns no row.
    void Run();
    // Ready for new parameters.
    void Reset();

    bool IsNull(int column) const;
    std::int64_t Integer(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    std::optional<std::int64_t> OptionalInteger(int column) const;

private:
    SqliteDb& db_;
    sqlite3_stmt* statement_ = nullptr;
};

// BEGIN IMMEDIATE: the write lock is taken at once, so two writers wait
// for each other (up to the busy timeout) instead of failing half way.
// Inside a transaction already open it is a savepoint: committed with the
// outer transaction, rolled back alone.
class SqliteTransaction {
public:
    // Write takes the write lock at once; Read reads one snapshot of the
    // database and may end without a commit.
    enum class Kind { Write, Read };
    explicit SqliteTransaction(SqliteDb& db, Kind kind = Kind::Write);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void Commit();

private:
    SqliteDb& db_;
    bool nested_;
    bool open_ = true;
};

}  // namespace corvane
