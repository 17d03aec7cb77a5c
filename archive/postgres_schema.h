// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's schema on a PostgreSQL server: the SQLite archive's tables,
// columns and meanings in PostgreSQL's types, in the schema the search path
// names first. The table corvane_migrations marks a Corvane archive and
// lists the versions applied; a newer version, or a schema holding tables
// of something else, is never touched.
#pragma once

#include "archive/archive_schema.h"

namespace corvane {

class PgConnection;

inline constexpr int kPostgresSchemaVersion = 2;

// What the connection's schema holds.
ArchiveKind PgKindOf(PgConnection& db);
// The latest version applied to a Corvane archive.
int PgSchemaVersion(PgConnection& db);

// Creates the current schema where there is none, or migrates an older one
// to it, in one transaction that holds off every other Corvane doing the
// same. Needs the role that owns (or will own) the tables.
void PgCreateOrMigrate(PgConnection& db);

}  // namespace corvane
