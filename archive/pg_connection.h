// SPDX-License-Identifier: GPL-3.0-or-later
// A small RAII layer over libpq: a connection made from a connection URI
// and settings of our own, statements with bound parameters (never text
// pasted into SQL), rows streamed one at a time, batches of rows inserted
// as array parameters,
// and a transaction that rolls back unless committed. Every failure throws
// a PgError that says whether the server was never reached, went away, or
// answered with an error of its own (and its SQLSTATE).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace corvane {

enum class PgFailure {
    Unreachable,     // no server answered at the address
    Refused,         // a server answered and refused the connection (a role, a database)
    ConnectionLost,  // the server went away, was restarted or shut down
    Statement,       // the server answered a statement with an error
};

class PgError : public std::runtime_error {
public:
    PgError(PgFailure failure, std::string sqlState, const std::string& message)
        : std::runtime_error(message), failure_(failure), sqlState_(std::move(sqlState))
    {
    }
    PgFailure Failure() const { return failure_; }
    // The server's five-character error code; empty when it sent none.
    const std::string& SqlState() const { return sqlState_; }

private:
    PgFailure failure_;
    std::string sqlState_;
};

// A statement's parameters, sent apart from its text.
class PgParams {
public:
    // Each adds a value and gives its placeholder ("$3") for the statement.
    std::string Add(std::int64_t value);
    std::string Add(int value) { return Add(std::int64_t{value}); }
    std::string Add(double value);
    std::string Add(std::string_view text);
    template <typename T>
    std::string Add(const std::optional<T>& value)
    {
        return value ? Add(*value) : AddNull();
    }
    std::string AddNull();

    int Count() const { return static_cast<int>(values_.size()); }
    // For libpq: a pointer per parameter, null for NULL.
    std::vector<const char*> Pointers() const;

private:
    // The last value's placeholder.
    std::string Placeholder() const;

    std::vector<std::optional<std::string>> values_;
};

// One statement's rows, all in memory.
class PgResult {
public:
    explicit PgResult(pg_result* result) : result_(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
    PgResult& operator=(PgResult&&) = delete;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int Rows() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    std::int64_t Integer(int row, int column) const;
    double Real(int row, int column) const;
    std::optional<std::int64_t> OptionalInteger(int row, int column) const;
    // The rows an INSERT, UPDATE or DELETE touched.
    std::int64_t Affected() const;

private:
    pg_result* result_;
};

// A column of rows inserted together: its name and its type.
struct PgColumn {
    const char* Name;
    const char* Type;  // "bigint", "text", ...
};

// Rows inserted by one statement, built field by field, left to right:
// each column goes as one array parameter, so a batch of rows costs one
// statement and no text of theirs enters the SQL. (Not COPY, which
// row-level security refuses.)
class PgRows {
public:
    explicit PgRows(std::vector<PgColumn> columns);

    PgRows& Integer(std::int64_t value);
    PgRows& Real(double value);
    // UTF-8; a NUL, which PostgreSQL's texts cannot hold, becomes U+FFFD.
    PgRows& Text(std::string_view text);
    PgRows& Bytes(std::span<const std::uint8_t> bytes);
    PgRows& Null();
    template <typename T>
    PgRows& Optional(const std::optional<T>& value)
    {
        if (!value) {
            return Null();
        }
        if constexpr (std::is_floating_point_v<T>) {
            return Real(*value);
        } else if constexpr (std::is_integral_v<T>) {
            return Integer(*value);
        } else {
            return Text(*value);
        }
    }
    void EndRow();

    bool Empty() const { return rows_ == 0; }
    // INSERT INTO `table` (...) SELECT * FROM unnest($1::type[], ...).
    std::string Statement(std::string_view table, PgParams& params) const;

private:
    std::string& Next();

    std::vector<PgColumn> columns_;
    std::vector<std::string> arrays_;  // each column's array literal, without its braces
    std::size_t column_ = 0;
    std::size_t rows_ = 0;
};

class PgConnection {
public:
    // `settings` are libpq keywords and values taken before the URI's own,
    // so the URI overrides them.
    PgConnection(const std::string& uri, std::vector<std::pair<std::string, std::string>> settings);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PgResult Execute(std::string_view sql, const PgParams& params = {});
    // Runs SQL of our own with several statements and no parameters: schema.
    void ExecuteScript(const char* sql);
    // Hands the rows over one at a time, so a long answer is never held whole.
    void ForEachRow(std::string_view sql, const PgParams& params,
                    const std::function<void(const PgResult&)>& take);
    // Inserts `rows` into `table` in one statement; nothing when there are none.
    void Insert(std::string_view table, const PgRows& rows);

    // False once the server went away; Reconnect() makes it anew.
    bool IsOpen() const;
    void Reconnect();

private:
    void Connect();
    [[noreturn]] void Fail(pg_result* result) const;
    void Check(pg_result* result, int expected) const;

    std::string uri_;
    std::vector<std::pair<std::string, std::string>> settings_;
    pg_conn* conn_ = nullptr;
};

// BEGIN at construction; ROLLBACK unless Commit() was called.
class PgTransaction {
public:
    // Already: the caller began it with a statement of its own (an
    // isolation level, read only), and this only ends it.
    enum class Begun { Here, Already };
    explicit PgTransaction(PgConnection& connection, Begun begun = Begun::Here);
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;
    void Commit();

private:
    PgConnection& connection_;
    bool open_ = true;
};

// What a connection URI says of itself, read by libpq's own parser;
// throws PgError (Refused) when libpq cannot read it.
struct PgUriFacts {
    bool HasPassword = false;
    bool HasSslMode = false;
    std::vector<std::string> Hosts;  // empty: the default, a Unix socket
};
PgUriFacts ReadPgUri(const std::string& uri);

// Whether `host` is reached without leaving the machine: a Unix socket
// (empty, or a folder), localhost, 127.0.0.1 or ::1.
bool IsLocalHost(std::string_view host);

// The sslmode a connection to `uri` takes when neither the URI nor
// PGSSLMODE chooses one: verify-full when a host (the URI's, else
// PGHOST) is off this machine, else none (libpq's own default).
std::optional<std::string> ImpliedSslMode(const std::string& uri);

}  // namespace corvane
