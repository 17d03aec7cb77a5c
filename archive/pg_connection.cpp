// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/pg_connection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace corvane {
namespace {

// The server's codes for a connection that ended under a statement: the
// class of connection exceptions, and an administrator's or a crash's
// shutdown, and a server not yet taking connections.
constexpr std::string_view kConnectionClass = "08";
constexpr std::array<std::string_view, 3> kShutdownStates = {"57P01", "57P02", "57P03"};
// The three UTF-8 bytes of U+FFFD, written in place of a NUL in array text.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
// Telemetry and station names cross networks: a server off this machine
// must prove who it is.
constexpr const char* kVerifyFull = "verify-full";

// libpq's messages end in a newline and may run over lines: one line.
std::string OneLine(const char* message)
{
    std::string line;
    // A space is only written before the next non-blank character, so runs of blanks become one
    // space and leading and trailing blanks vanish: "FATAL:  no role\n" becomes "FATAL: no role",
    // and a null message gives an empty line.
    bool space = false;
    for (const char* c = message != nullptr ? message : ""; *c != '\0'; ++c) {
        const bool blank = *c == '\n' || *c == '\t' || *c == '\r' || *c == ' ';
        if (blank) {
            space = !line.empty();
            continue;
        }
        if (space) {
            line += ' ';
            space = false;
        }
        line += *c;
    }
    return line;
}

std::string RealText(double value)
{
    // These are the spellings PostgreSQL's float8 input and output use for the non-finite values.
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    // The shortest text that reads back as the same double.
    std::array<char, 32> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return std::string(buffer.data(), end);
}

bool IsConnectionLoss(pg_conn* conn, std::string_view sqlState)
{
    // A failure the server sent carries its SQLSTATE; one without is
    // libpq's own, about the connection, which may not read as bad yet
    // when the server has just closed it.
    if (PQstatus(conn) == CONNECTION_BAD || sqlState.empty() ||
        sqlState.starts_with(kConnectionClass)) {
        return true;
    }
    // Besides the 08 class, the three shutdown codes also count as a lost connection rather than a
    // failed statement.
    for (const std::string_view state : kShutdownStates) {
        if (sqlState == state) {
            return true;
        }
    }
    return false;
}

using ResultPtr = std::unique_ptr<pg_result, decltype(&PQclear)>;

}  // namespace

std::string PgParams::Placeholder() const
{
    // Called right after a value is pushed, so the count is that value's 1-based number: the third
    // Add gives "$3".
    std::string placeholder(1, '$');
    placeholder += std::to_string(values_.size());
    return placeholder;
}

std::string PgParams::Add(std::int64_t value)
{
    values_.emplace_back(std::to_string(value));
    return Placeholder();
}

std::string PgParams::Add(double value)
{
    values_.emplace_back(RealText(value));
    return Placeholder();
}

std::string PgParams::Add(std::string_view text)
{
    values_.emplace_back(std::string(text));
    return Placeholder();
}

std::string PgParams::AddNull()
{
    values_.emplace_back(std::nullopt);
    return Placeholder();
}

std::vector<const char*> PgParams::Pointers() const
{
    // The pointers point into the strings in values_, so they hold only while these params are
    // alive and unchanged.
    std::vector<const char*> pointers;
    for (const auto& value : values_) {
        pointers.push_back(value ? value->c_str() : nullptr);
    }
    return pointers;
}

PgResult::~PgResult() { PQclear(result_); }

int PgResult::Rows() const { return PQntuples(result_); }

bool PgResult::IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

std::string PgResult::Text(int row, int column) const
{
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

std::int64_t PgResult::Integer(int row, int column) const
{
    std::int64_t value = 0;
    const char* text = PQgetvalue(result_, row, column);
    // A field from_chars cannot parse, such as an empty one, leaves value at 0.
    std::from_chars(text, text + PQgetlength(result_, row, column), value);
    return value;
}

double PgResult::Real(int row, int column) const
{
    // The server writes the shortest exact text; strtod reads its
    // "Infinity" and "NaN" too.
    return std::strtod(PQgetvalue(result_, row, column), nullptr);
}

std::optional<std::int64_t> PgResult::OptionalInteger(int row, int column) const
{
    return IsNull(row, column) ? std::nullopt : std::optional(Integer(row, column));
}

std::int64_t PgResult::Affected() const
{
    // libpq gives an empty string for commands that report no row count, which reads as 0.
    const char* count = PQcmdTuples(result_);
    return count != nullptr && *count != '\0' ? std::strtoll(count, nullptr, 10) : 0;
}

PgRows::PgRows(std::vector<PgColumn> columns)
    : columns_(std::move(columns)), arrays_(columns_.size())
{
}

std::string& PgRows::Next()
{
    // Fields fill the columns in turn and wrap round, so each row must add exactly one field per
    // column before EndRow or later values land in the wrong columns; from the second row on, a
    // comma goes before each field.
    std::string& array = arrays_[column_];
    if (rows_ > 0) {
        array += ',';
    }
    column_ = (column_ + 1) % columns_.size();
    return array;
}

PgRows& PgRows::Integer(std::int64_t value)
{
    Next() += std::to_string(value);
    return *this;
}

PgRows& PgRows::Real(double value)
{
    Next() += RealText(value);
    return *this;
}

PgRows& PgRows::Text(std::string_view text)
{
    // An array element in double quotes: backslash and quote escaped.
    std::string& array = Next();
    // Quoting every element keeps an empty text or the text NULL apart from the array's unquoted
    // NULL element.
    array += '"';
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            array += '\\';
        }
        if (c == '\0') {
            array += kReplacementCharacter;
            continue;
        }
        array += c;
    }
    array += '"';
    return *this;
}

PgRows& PgRows::Bytes(std::span<const std::uint8_t> bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    // bytea's hex form, "\x..." quoted as an array element.
    std::string& array = Next();
    // The doubled backslash is the array's escape for one backslash, so the element reads as \x
    // and hex digits, bytea's hex input; byte 0xAB becomes "ab".
    array += "\"\\\\x";
    for (const std::uint8_t b : bytes) {
        array += kHex[b >> 4];
        array += kHex[b & 0x0F];
    }
    array += '"';
    return *this;
}

PgRows& PgRows::Null()
{
    Next() += "NULL";
    return *this;
}

void PgRows::EndRow()
{
    ++rows_;
    column_ = 0;
}

std::string PgRows::Statement(std::string_view table, PgParams& params) const
{
    std::string names;
    std::string arrays;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (c > 0) {
            names += ", ";
            arrays += ", ";
        }
        names += columns_[c].Name;
        // Each column's elements become one braced array literal bound as a parameter and cast to
        // the column's type, and unnest over several arrays zips them back into rows: columns id
        // bigint and name text with rows (1, "a") and (2, "b") give unnest($1::bigint[],
        // $2::text[]) with $1 = {1,2}, when params started empty.
        arrays += params.Add(std::string_view("{" + arrays_[c] + "}"));
        arrays += "::";
        arrays += columns_[c].Type;
        arrays += "[]";
    }
    return "INSERT INTO " + std::string(table) + " (" + names + ") SELECT * FROM unnest(" + arrays +
           ")";
}

PgConnection::PgConnection(const std::string& uri,
                           std::vector<std::pair<std::string, std::string>> settings)
    : uri_(uri), settings_(std::move(settings))
{
    Connect();
}

PgConnection::~PgConnection() { PQfinish(conn_); }

void PgConnection::Connect()
{
    // The keyword and value pointers point into settings_ and uri_, which outlive the call; both
    // lists end in a null entry as libpq requires.
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : settings_) {
        keywords.push_back(keyword.c_str());
        values.push_back(value.c_str());
    }
    // Expanded last, so the URI's own settings win over ours.
    keywords.push_back("dbname");
    values.push_back(uri_.c_str());
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // With expand_dbname set, libpq parses the dbname value as a connection string or URI rather
    // than as a plain database name.
    constexpr int kExpandDbname = 1;
    conn_ = PQconnectdbParams(keywords.data(), values.data(), kExpandDbname);
    if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK) {
        return;
    }
    const std::string message = conn_ != nullptr ? OneLine(PQerrorMessage(conn_)) : "out of memory";
    PQfinish(conn_);
    // conn_ is left null after a failed attempt, so IsOpen reports false and every statement fails
    // with ConnectionLost until Reconnect succeeds.
    conn_ = nullptr;
    // Whether any server answered tells an address nobody serves from a
    // server that turned us away.
    const PGPing ping = PQpingParams(keywords.data(), values.data(), kExpandDbname);
    // Only PQPING_OK and PQPING_NO_ATTEMPT, where libpq tried nothing because the settings could
    // not be used, count as answered; a rejecting or silent server gives Unreachable.
    const bool answered = ping == PQPING_OK || ping == PQPING_NO_ATTEMPT;
    throw PgError(answered ? PgFailure::Refused : PgFailure::Unreachable, {}, message);
}

bool PgConnection::IsOpen() const { return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK; }

void PgConnection::Reconnect()
{
    PQfinish(conn_);
    conn_ = nullptr;
    Connect();
}

void PgConnection::Fail(pg_result* result) const
{
    // Taking ownership clears the result when the exception leaves this frame.
    ResultPtr owned(result, &PQclear);
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlState = state != nullptr ? state : "";
    // The result's own message is preferred, then the connection's, then a fixed text when there
    // is no connection at all.
    const char* message = result != nullptr && *PQresultErrorMessage(result) != '\0'
                              ? PQresultErrorMessage(result)
                          : conn_ != nullptr ? PQerrorMessage(conn_)
                                             : "no connection";
    // Without a connection the failure is ConnectionLost; with one, IsConnectionLoss decides from
    // the SQLSTATE, and an empty one counts as a loss.
    const PgFailure failure = conn_ == nullptr || IsConnectionLoss(conn_, sqlState)
                                  ? PgFailure::ConnectionLost
                                  : PgFailure::Statement;
    throw PgError(failure, sqlState, OneLine(message));
}

void PgConnection::Check(pg_result* result, int expected) const
{
    if (result == nullptr || PQresultStatus(result) != expected) {
        Fail(result);
    }
}

PgResult PgConnection::Execute(std::string_view sql, const PgParams& params)
{
    if (conn_ == nullptr) {
        Fail(nullptr);
    }
    const std::string text(sql);
    const std::vector<const char*> values = params.Pointers();
    // Parameters go as text with types the server infers, and the result comes back as text, which
    // PgResult's readers parse.
    pg_result* result = PQexecParams(conn_, text.c_str(), params.Count(), nullptr, values.data(),
                                     nullptr, nullptr, 0);
    const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        Fail(result);
    }
    return PgResult(result);
}

void PgConnection::ExecuteScript(const char* sql)
{
    if (conn_ == nullptr) {
        Fail(nullptr);
    }
    // PQexec runs every statement in the text and returns only the last one's result, which must
    // be a command without rows.
    pg_result* result = PQexec(conn_, sql);
    Check(result, PGRES_COMMAND_OK);
    PQclear(result);
}

void PgConnection::ForEachRow(std::string_view sql, const PgParams& params,
                              const std::function<void(const PgResult&)>& take)
{
    if (conn_ == nullptr) {
        Fail(nullptr);
    }
    const std::string text(sql);
    const std::vector<const char*> values = params.Pointers();
    if (PQsendQueryParams(conn_, text.c_str(), params.Count(), nullptr, values.data(), nullptr,
                          nullptr, 0) == 0) {
        Fail(nullptr);
    }
    // Single-row mode is set right after sending and before the first PQgetResult; each row then
    // arrives as a result of its own, followed by a final zero-row result.
    PQsetSingleRowMode(conn_);
    pg_result* failed = nullptr;
    bool taking = true;
    std::exception_ptr stopped;
    // Every result is read, even after a failure, so the connection is
    // ready for the next statement.
    while (pg_result* result = PQgetResult(conn_)) {
        const ExecStatusType status = PQresultStatus(result);
        // Each row result is owned by row and cleared when it goes out of scope; after take has
        // thrown, later rows skip take and are only cleared.
        if (status == PGRES_SINGLE_TUPLE && taking) {
            PgResult row(result);
            try {
                take(row);
            } catch (...) {
                stopped = std::current_exception();
                taking = false;
            }
            continue;
        }
        // Only the first error result is kept for Fail; later ones and the final zero-row result
        // are cleared.
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && failed == nullptr) {
            failed = result;
            continue;
        }
        PQclear(result);
    }
    // An exception from take wins over a server error that arrived after it, and is rethrown only
    // once the connection has been drained.
    if (stopped) {
        PQclear(failed);
        std::rethrow_exception(stopped);
    }
    if (failed != nullptr) {
        Fail(failed);
    }
}

void PgConnection::Insert(std::string_view table, const PgRows& rows)
{
    if (rows.Empty()) {
        return;
    }
    PgParams params;
    const std::string sql = rows.Statement(table, params);
    Execute(sql, params);
}

PgTransaction::PgTransaction(PgConnection& connection, Begun begun) : connection_(connection)
{
    if (begun == Begun::Here) {
        connection_.Execute("BEGIN");
    }
}

PgTransaction::~PgTransaction()
{
    // No ROLLBACK is sent after a commit attempt or once the connection is closed, and a failing
    // one is swallowed so the destructor never throws.
    if (!open_ || !connection_.IsOpen()) {
        return;
    }
    try {
        connection_.Execute("ROLLBACK");
    } catch (const PgError&) {
        // The server ends a transaction whose connection it lost by itself.
    }
}

void PgTransaction::Commit()
{
    // open_ is cleared before COMMIT is sent, so a failing COMMIT is not followed by a ROLLBACK
    // from the destructor.
    open_ = false;
    connection_.Execute("COMMIT");
}

PgUriFacts ReadPgUri(const std::string& uri)
{
    char* error = nullptr;
    // PQconninfoParse returns every option libpq knows, with a null value for those the text
    // leaves unset, in an array ended by a null keyword.
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (options == nullptr) {
        const std::string message = error != nullptr ? OneLine(error) : "out of memory";
        PQfreemem(error);
        throw PgError(PgFailure::Refused, {}, message);
    }
    PgUriFacts facts;
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        const std::string_view keyword = option->keyword;
        const std::string_view value = option->val != nullptr ? option->val : "";
        // Options the URI leaves empty are skipped, so an empty password or sslmode sets no flag.
        if (value.empty()) {
            continue;
        }
        if (keyword == "password") {
            facts.HasPassword = true;
        } else if (keyword == "sslmode") {
            facts.HasSslMode = true;
        } else if (keyword == "host" || keyword == "hostaddr") {
            // Hosts split on commas, and the <= keeps the piece after a final comma: "db1,db2"
            // gives "db1" (comma 3), then "db2" (npos clamped to 7), and start 8 ends the loop;
            // "db1," adds an empty host.
            for (std::size_t start = 0; start <= value.size();) {
                const std::size_t comma = std::min(value.find(',', start), value.size());
                facts.Hosts.emplace_back(value.substr(start, comma - start));
                start = comma + 1;
            }
        }
    }
    PQconninfoFree(options);
    return facts;
}

std::optional<std::string> ImpliedSslMode(const std::string& uri)
{
    PgUriFacts facts = ReadPgUri(uri);
    // Any PGSSLMODE, even an empty one, leaves the choice to libpq.
    if (facts.HasSslMode || std::getenv("PGSSLMODE") != nullptr) {
        return std::nullopt;
    }
    if (facts.Hosts.empty()) {
        if (const char* host = std::getenv("PGHOST"); host != nullptr) {
            facts.Hosts.emplace_back(host);
        }
    }
    const bool leavesMachine = std::any_of(facts.Hosts.begin(), facts.Hosts.end(),
                                           [](const std::string& h) { return !IsLocalHost(h); });
    return leavesMachine ? std::optional<std::string>(kVerifyFull) : std::nullopt;
}

bool IsLocalHost(std::string_view host)
{
    // A leading slash is a socket folder and a leading @ is taken as local too; any other name,
    // including other loopback spellings, counts as off the machine.
    return host.empty() || host.front() == '/' || host.front() == '@' || host == "localhost" ||
           host == "127.0.0.1" || host == "::1" || host == "[::1]";
}

}  // namespace corvane
