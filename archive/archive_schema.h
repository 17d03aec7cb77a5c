// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's schema and its versions. A Corvane archive carries its own
// application id, and its schema version in user_version; an archive of
// an older version is migrated one version at a time when it is opened for
// writing, a newer one or a database of something else is never touched.
#pragma once

#include <cstdint>

namespace corvane {

class SqliteDb;

// "CRVA"
inline constexpr std::int64_t kArchiveApplicationId = 0x43525641;
inline constexpr int kArchiveSchemaVersion = 2;

// What an opened database is.
enum class ArchiveKind { Empty, Corvane, Other };
ArchiveKind KindOf(SqliteDb& db);

// Creates the current schema in an empty database, or migrates an older
// one to it; in one transaction.
void CreateOrMigrate(SqliteDb& db);

}  // namespace corvane
