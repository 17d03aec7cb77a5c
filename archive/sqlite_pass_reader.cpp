// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/sqlite_pass_reader.h"

#include "archive/pass_rows_reader.h"
#include "archive/sqlite_db.h"

namespace corvane {
namespace {

// The reader's view of the database: one statement per query, its rows
// read in place.
class SqliteRows {
public:
    explicit SqliteRows(SqliteDb& db) : db_(db) {}

    template <typename Parameter, typename Take>
    void ForEach(std::string_view sql, const Parameter& parameter, Take take)
    {
        SqliteStatement statement(db_, sql);
        statement.Bind(1, parameter);
        while (statement.Step()) {
            take(statement);
        }
    }

private:
    SqliteDb& db_;
};

}  // namespace

std::optional<ArchivedPass> ReadArchivedPass(SqliteDb& db, std::int64_t pass)
{
    SqliteRows rows(db);
    return pass_rows::ReadArchivedPass(rows, pass, "hex(payload)");
}

}  // namespace corvane
