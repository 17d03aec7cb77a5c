// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/archive_schema.h"

#include <array>
#include <string>

#include "archive/sqlite_db.h"

namespace corvane {
namespace {

// Version 1. Instants are Unix milliseconds, UTC; texts UTF-8; limit
// states the JSON report's words.
constexpr const char* kSchemaVersion1 = R"sql(
CREATE TABLE passes (
    id INTEGER PRIMARY KEY,
    log TEXT NOT NULL,
    sha256 TEXT NOT NULL,
    station TEXT NOT NULL,
    definition TEXT NOT NULL,
    definition_sha256 TEXT NOT NULL,
    first_utc_ms INTEGER,
    last_utc_ms INTEGER,
    complete INTEGER NOT NULL,
    record_count INTEGER NOT NULL,
    status_frame_count INTEGER NOT NULL,
    time_frame_count INTEGER NOT NULL,
    sample_count_0 INTEGER NOT NULL,
    sample_count_1 INTEGER NOT NULL,
    sample_count_2 INTEGER NOT NULL,
    sample_count_3 INTEGER NOT NULL,
    sample_count_4 INTEGER NOT NULL,
    sample_count_5 INTEGER NOT NULL,
    sample_count_6 INTEGER NOT NULL,
    skipped_bytes INTEGER NOT NULL,
    yellow_count INTEGER NOT NULL,
    red_count INTEGER NOT NULL,
    event_count INTEGER NOT NULL,
    imported_utc_ms INTEGER NOT NULL,
    UNIQUE (sha256, station)
);
CREATE INDEX passes_by_time ON passes (first_utc_ms, last_utc_ms);

CREATE TABLE channels (
    pass INTEGER NOT NULL REFERENCES passes (id) ON DELETE CASCADE,
    channel INTEGER NOT NULL,
    name TEXT NOT NULL,
    unit TEXT NOT NULL,
    red_low REAL,
    yellow_low REAL,
    yellow_high REAL,
    red_high REAL,
    persistence INTEGER,
    PRIMARY KEY (pass, channel)
) WITHOUT ROWID;

CREATE TABLE timestamps (
    pass INTEGER NOT NULL REFERENCES passes (id) ON DELETE CASCADE,
    number INTEGER NOT NULL,
    text TEXT NOT NULL,
    form TEXT NOT NULL,
    utc_ms INTEGER,
    PRIMARY KEY (pass, number)
) WITHOUT ROWID;

CREATE TABLE samples (
    pass INTEGER NOT NULL REFERENCES passes (id) ON DELETE CASCADE,
    channel INTEGER NOT NULL,
    sample INTEGER NOT NULL,
    record INTEGER NOT NULL,
    timestamp INTEGER NOT NULL,
    utc_ms INTEGER,
    raw INTEGER NOT NULL,
    value REAL NOT NULL,
    state TEXT,
    PRIMARY KEY (pass, channel, sample)
) WITHOUT ROWID;
CREATE INDEX samples_by_time ON samples (channel, utc_ms);

CREATE TABLE status_records (
    pass INTEGER NOT NULL REFERENCES passes (id) ON DELETE CASCADE,
    frame INTEGER NOT NULL,
    record INTEGER NOT NULL,
    timestamp INTEGER NOT NULL,
    utc_ms INTEGER,
    edac INTEGER NOT NULL,
    status1 INTEGER,
    status2 INTEGER,
    payload BLOB NOT NULL,
    state TEXT,
    PRIMARY KEY (pass, frame)
) WITHOUT ROWID;
CREATE INDEX status_by_time ON status_records (utc_ms);

CREATE TABLE limit_events (
    pass INTEGER NOT NULL REFERENCES passes (id) ON DELETE CASCADE,
    number INTEGER NOT NULL,
    channel INTEGER NOT NULL,
    sample INTEGER NOT NULL,
    timestamp INTEGER NOT NULL,
    utc_ms INTEGER,
    value REAL NOT NULL,
    state TEXT NOT NULL,
    previous TEXT NOT NULL,
    PRIMARY KEY (pass, number)
) WITHOUT ROWID;
CREATE INDEX events_by_time ON limit_events (utc_ms);
)sql";

// Version 2: what opening a pass again needs besides its tables, the
// definition it was decoded by and the framing's last fact.
constexpr const char* kSchemaVersion2 = R"sql(
ALTER TABLE passes ADD COLUMN skipped_room_for_frame INTEGER NOT NULL DEFAULT 0;

CREATE TABLE definitions (
    sha256 TEXT PRIMARY KEY,
    content TEXT NOT NULL
) WITHOUT ROWID;
)sql";

// Each version's step from the one before; [0] creates version 1.
constexpr std::array<const char*, kArchiveSchemaVersion> kMigrations = {kSchemaVersion1,
                                                                        kSchemaVersion2};

// Counts every entry in sqlite_schema (tables, indexes, views, triggers), so zero means nothing at
// all has been created. It gives 0 when the query returns no row.
int TableCount(SqliteDb& db)
{
    SqliteStatement count(db, "SELECT count(*) FROM sqlite_schema");
    return count.Step() ? static_cast<int>(count.Integer(0)) : 0;
}

}  // namespace

ArchiveKind KindOf(SqliteDb& db)
{
    // A matching application id alone marks the database as this program's archive, whatever its
    // user_version.
    const std::int64_t application = db.PragmaInteger("application_id");
    if (application == kArchiveApplicationId) {
        return ArchiveKind::Corvane;
    }
    // Empty needs all three signs of a fresh database. One with id 0 but any schema object or a
    // nonzero user_version is Other, so a foreign database is never written into.
    if (application == 0 && db.PragmaInteger("user_version") == 0 && TableCount(db) == 0) {
        return ArchiveKind::Empty;
    }
    return ArchiveKind::Other;
}

void CreateOrMigrate(SqliteDb& db)
{
    // The kind is checked again inside the transaction, and every migration step runs in it too,
    // so readers see either the old schema or the finished one.
    SqliteTransaction transaction(db);
    // Another program may have created or migrated it meanwhile.
    const ArchiveKind kind = KindOf(db);
    // An empty database starts at version 0, so the loop runs from kMigrations[0]. An archive at
    // user_version v runs kMigrations[v] up to the last entry: at version 1 only kSchemaVersion2
    // runs, then user_version becomes 2.
    int version =
        kind == ArchiveKind::Corvane ? static_cast<int>(db.PragmaInteger("user_version")) : 0;
    // A current archive needs nothing. A newer one or another program's database is left exactly
    // as it is, and nothing is committed.
    if (kind == ArchiveKind::Other || version >= kArchiveSchemaVersion) {
        return;
    }
    // Each step assumes the one before it has run, so the steps must run in order and none may be
    // skipped.
    for (; version < kArchiveSchemaVersion; ++version) {
        db.Execute(kMigrations[static_cast<std::size_t>(version)]);
    }
    // The id and version are stamped after the steps and in the same transaction, so a database is
    // marked as a current archive only once its schema is complete.
    db.Execute(("PRAGMA application_id = " + std::to_string(kArchiveApplicationId)).c_str());
    db.Execute(("PRAGMA user_version = " + std::to_string(kArchiveSchemaVersion)).c_str());
    transaction.Commit();
}

}  // namespace corvane
