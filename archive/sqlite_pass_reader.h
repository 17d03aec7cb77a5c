// SPDX-License-Identifier: GPL-3.0-or-later
// Reads one pass back out of an SQLite archive, table by table, checking
// that its rows are whole: numbered without gaps and within the store's
// tables. An archive is a file like any other, and may have been edited.
#pragma once

#include <cstdint>
#include <optional>

#include "model/archived_pass.h"

namespace corvane {

class SqliteDb;

// nullopt when there is no such pass; throws ArchiveError (Failed) for a
// pass whose rows do not fit together.
std::optional<ArchivedPass> ReadArchivedPass(SqliteDb& db, std::int64_t pass);

}  // namespace corvane
