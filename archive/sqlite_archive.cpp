// SPDX-License-Identifier: GPL-3.0-or-later
// The pass archive in an SQLite database file: WAL, so readers never wait
// for a writer; a busy timeout, so writers wait for each other; one
// transaction per pass, so a pass is there whole or not at all.
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "archive/archive_schema.h"
#include "archive/definition_digest.h"
#include "archive/definition_json.h"
#include "archive/pass_archive.h"
#include "archive/pass_summary.h"
#include "archive/sqlite_archive.h"
#include "archive/sqlite_db.h"
#include "archive/sqlite_pass_reader.h"
#include "archive/timestamp_form_keys.h"
#include "model/cp1252.h"
#include "model/limit_state_keys.h"
#include "model/telemetry_store.h"

namespace corvane {
namespace {

// A writer waits up to ten seconds for another connection's lock before SQLite reports busy.
constexpr int kBusyTimeoutMs = 10000;
// EDAC counts are stored, listed among the channels and queried like one more channel, under the
// index of the EDAC limit.
constexpr int kEdacChannel = kEdacLimitIndex;
// Only the first four bytes of a record's HexBytes go into the payload column.
constexpr std::size_t kStatusPayloadBytes = 4;

// Wall-clock milliseconds since the Unix epoch, stored as the time a pass row was last written.
std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The primary result code picks the problem. The extended code and the system errno only split I/O
// errors: an I/O error with errno ENOSPC maps to CannotWrite, while SQLITE_FULL maps to DiskFull.
ArchiveProblem ProblemOf(const SqliteError& error)
{
    const int systemErrno = error.SystemErrno();
    switch (error.PrimaryCode()) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return ArchiveProblem::Busy;
        case SQLITE_READONLY: return ArchiveProblem::ReadOnly;
        case SQLITE_FULL: return ArchiveProblem::DiskFull;
        case SQLITE_NOTADB: return ArchiveProblem::NotAnArchive;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH: return ArchiveProblem::CannotOpen;
        case SQLITE_IOERR:
            // A file-size limit or a quota refuses a write as a full disk
            // does; SQLite keeps no reliable errno for it.
            return error.Code() == SQLITE_IOERR_WRITE || systemErrno == EFBIG ||
                           systemErrno == ENOSPC || systemErrno == EDQUOT
                       ? ArchiveProblem::CannotWrite
                       : ArchiveProblem::Failed;
        default: return ArchiveProblem::Failed;
    }
}

// Every public method runs its work through Guard, so callers see ArchiveError and never
// SqliteError. A pass comes either whole through Import, or growing through BeginPass, any number
// of AppendToPass calls and then FinishPass. BeginImports and CommitImports bracket a batch whose
// passes commit together.
class SqliteArchive final : public PassArchive {
public:
    // The busy timeout is set before Prepare, so the schema checks and any migration wait for
    // other writers instead of failing at once.
    SqliteArchive(const std::string& path, bool readOnly)
        : db_(path, readOnly ? SqliteDb::Mode::ReadOnly : SqliteDb::Mode::Create)
    {
        db_.SetBusyTimeout(kBusyTimeoutMs);
        Guard([&] { Prepare(readOnly); });
    }

    ImportResult Import(const TelemetryStore& store, const PassFacts& facts) override
    {
        return Guard([&] { return ImportPass(store, facts); });
    }

    void BeginImports() override
    {
        // While batch_ is open, each pass's own transaction runs inside it as a savepoint, so
        // nothing of the batch reaches the file until CommitImports.
        Guard([&] { batch_.emplace(db_); });
    }

    void CommitImports() override
    {
        Guard([&] {
            // CommitImports without an open batch does nothing.
            if (!batch_) {
                return;
            }
            // On a failed commit the batch is dropped before the error goes on, so a later
            // BeginImports does not find the failed batch still open.
            try {
                batch_->Commit();
            } catch (const SqliteError&) {
                batch_.reset();  // rolls the batch back
                throw;
            }
            batch_.reset();
        });
    }

    std::int64_t BeginPass(const TelemetryStore& store, const PassFacts& facts) override
    {
        return Guard([&] { return BeginGrowingPass(store, facts); });
    }

    void AppendToPass(std::int64_t pass, const TelemetryStore& store, const PassFacts& facts,
                      PassProgress& progress) override
    {
        Guard([&] { AppendToGrowingPass(pass, store, facts, progress); });
    }

    // Until FinishPass, a growing pass carries the digest given in its PassFacts. ImportPass looks
    // for a live pass by PendingDigest of its log path.
    void FinishPass(std::int64_t pass, const std::string& sha256) override
    {
        Guard([&] { FinishGrowingPass(pass, sha256); });
    }

    std::vector<PassRow> Passes(const PassFilter& filter) override
    {
        return Guard([&] { return ReadPasses(filter); });
    }

    void Samples(const SampleQuery& query,
                 const std::function<void(const SampleRow&)>& take) override
    {
        Guard([&] { ReadSamples(query, take); });
    }

    std::vector<TrendRow> Trend(const TrendQuery& query) override
    {
        return Guard([&] { return ReadTrend(query); });
    }

    std::vector<EventRow> Events(const UtcRange& range) override
    {
        return Guard([&] { return ReadEvents(range); });
    }

    std::optional<ArchivedPass> LoadPass(std::int64_t pass) override
    {
        return Guard([&] {
            // One snapshot of the pass, however a writer goes on meanwhile.
            SqliteTransaction snapshot(db_, SqliteTransaction::Kind::Read);
            return ReadArchivedPass(db_, pass);
        });
    }

    // Returns whether a passes row with this id existed. Definitions that no remaining pass uses
    // go in the same transaction.
    bool Remove(std::int64_t pass) override
    {
        return Guard([&] {
            SqliteTransaction transaction(db_);
            const bool found = DeletePass(pass, true);
            transaction.Commit();
            return found;
        });
    }

    // The schema version comes from user_version. Every line integrity_check reports other than
    // "ok" is a problem, so an empty Problems list means the check passed.
    ArchiveCheck Check() override
    {
        return Guard([&] {
            ArchiveCheck check;
            check.SchemaVersion = static_cast<int>(db_.PragmaInteger("user_version"));
            SqliteStatement integrity(db_, "PRAGMA integrity_check");
            while (integrity.Step()) {
                if (const std::string line = integrity.Text(0); line != "ok") {
                    check.Problems.push_back(line);
                }
            }
            return check;
        });
    }

private:
    // Turns the database's failures into the archive's problems.
    template <typename Work>
    auto Guard(Work work) -> decltype(work())
    {
        // Only SqliteError is translated. An ArchiveError thrown inside the work, such as those
        // from Prepare, passes through unchanged.
        try {
            return work();
        } catch (const SqliteError& error) {
            throw ArchiveError(ProblemOf(error), error.what());
        }
    }

    void Prepare(bool readOnly)
    {
        ArchiveKind kind = KindOf(db_);
        if (kind == ArchiveKind::Other) {
            throw ArchiveError(ArchiveProblem::NotAnArchive, "not a Corvane archive");
        }
        // The version is read each time it is needed. Every use sits behind a kind that is not
        // Empty: the check at 345 short-circuits on Empty first.
        const auto version = [&] { return static_cast<int>(db_.PragmaInteger("user_version")); };
        if (kind == ArchiveKind::Corvane && version() > kArchiveSchemaVersion) {
            throw ArchiveError(ArchiveProblem::NewerSchema,
                               "schema version " + std::to_string(version()) +
                                   " is newer than this Corvane's " +
                                   std::to_string(kArchiveSchemaVersion));
        }
        // A read-only connection can neither create nor migrate, so an empty database or an older
        // schema is refused rather than read.
        if (readOnly) {
            if (kind == ArchiveKind::Empty) {
                throw ArchiveError(ArchiveProblem::NotAnArchive, "an empty database");
            }
            if (version() < kArchiveSchemaVersion) {
                throw ArchiveError(ArchiveProblem::NewerSchema,
                                   "schema version " + std::to_string(version()) +
                                       " needs migrating; open it for writing first");
            }
            return;
        }
        // Readers never wait for a writer; the mode stays with the file.
        if (kind == ArchiveKind::Empty || JournalMode() != "wal") {
            db_.Execute("PRAGMA journal_mode = WAL");
        }
        if (kind == ArchiveKind::Empty || version() < kArchiveSchemaVersion) {
            CreateOrMigrate(db_);
            if (KindOf(db_) != ArchiveKind::Corvane) {
                throw ArchiveError(ArchiveProblem::NotAnArchive, "not a Corvane archive");
            }
        }
        // SQLite enforces foreign keys per connection, so this is set on every writable open.
        db_.Execute("PRAGMA foreign_keys = ON");
        // In WAL mode this still never leaves the archive inconsistent; a
        // power cut may only lose the last passes committed.
        db_.Execute("PRAGMA synchronous = NORMAL");
        // A batch of passes fits in memory before it is committed: no page
        // is written twice.
        db_.Execute("PRAGMA cache_size = -16384");
        // Each pass of a batch is a savepoint, whose journal of the pages it
        // changed would otherwise be a temporary file written page by page.
        db_.Execute("PRAGMA temp_store = MEMORY");
    }

    std::string JournalMode()
    {
        SqliteStatement mode(db_, "PRAGMA journal_mode");
        return mode.Step() ? mode.Text(0) : std::string();
    }

    // Everything runs in one transaction. A pass with the same station and the same log digest,
    // decoded by the same definition, is AlreadyThere. One found under another definition, or as
    // an unfinished live pass, is rewritten under its old id as Replaced. Anything else becomes a
    // new pass.
    ImportResult ImportPass(const TelemetryStore& store, const PassFacts& facts)
    {
        const std::string definitionSha = DefinitionSha256(store.Definition);
        SqliteTransaction transaction(db_);
        SqliteStatement& existing = Cached(
            "SELECT id, definition_sha256 FROM passes "
            "WHERE sha256 = ?1 AND station = ?2");
        ImportResult result;
        std::string foundDefinition;
        bool found = false;
        // The log itself, else a live pass it was the recording of, which
        // a session that ended without the archive left unfinished.
        for (const std::string& sha256 : {facts.Sha256, PendingDigest(facts.LogPath)}) {
            existing.Bind(1, sha256).Bind(2, facts.Station);
            found = existing.Step();
            if (found) {
                result.Pass = existing.Integer(0);
                // Only a match on the log's own digest carries its stored definition digest into
                // the comparison below. A match on the pending digest compares an empty string
                // instead.
                foundDefinition = sha256 == facts.Sha256 ? existing.Text(1) : std::string();
            }
            // The statement is reset on every round, before the next digest is bound and before
            // the break, so it is ready for reuse.
            existing.Reset();
            if (found) {
                break;
            }
        }
        if (found && foundDefinition == definitionSha) {
            result.Outcome = ImportOutcome::AlreadyThere;
            return result;
        }
        if (found) {
            result.Outcome = ImportOutcome::Replaced;
            // The passes row is kept, so the upsert in WritePassRow rewrites it and the pass keeps
            // its id.
            DeletePass(result.Pass, false);
        }
        result.Pass = WritePassRow(
            store, facts, definitionSha,
            result.Outcome == ImportOutcome::Replaced ? std::optional(result.Pass) : std::nullopt);
        if (result.Outcome == ImportOutcome::Replaced) {
            // This runs after the upsert has pointed the row at the new definition. Only then is
            // the old definition unreferenced and deleted, while the new one is kept.
            RemoveUnusedDefinitions();
        }
        // A fresh progress means every row the store holds is written.
        PassProgress progress;
        WriteRows(store, result.Pass, progress);
        transaction.Commit();
        return result;
    }

    std::int64_t BeginGrowingPass(const TelemetryStore& store, const PassFacts& facts)
    {
        // Only the passes row, with the store's counts so far, is written here. The data rows
        // follow in AppendToPass.
        SqliteTransaction transaction(db_);
        const std::int64_t pass =
            WritePassRow(store, facts, DefinitionSha256(store.Definition), std::nullopt);
        transaction.Commit();
        return pass;
    }

    void AppendToGrowingPass(std::int64_t pass, const TelemetryStore& store, const PassFacts& facts,
                             PassProgress& progress)
    {
        SqliteTransaction transaction(db_);
        // The work is done on a copy, and the caller's progress advances only after the commit. If
        // the append fails and rolls back, progress still matches the file, and the next append
        // writes the same rows again.
        PassProgress written = progress;
        // The pass row is rewritten in place, so its counts, times and completeness follow the
        // growing store.
        WritePassRow(store, facts, DefinitionSha256(store.Definition), pass);
        WriteRows(store, pass, written);
        transaction.Commit();
        progress = written;
    }

    void FinishGrowingPass(std::int64_t pass, const std::string& sha256)
    {
        // No transaction is opened here. Outside a batch, a single UPDATE commits on its own.
        SqliteStatement finish(db_, "UPDATE passes SET sha256 = ?2 WHERE id = ?1");
        finish.Bind(1, pass).Bind(2, sha256).Run();
    }

    // The pass's rows; with `keepPass` its row in passes stays, to be
    // written again under the same id.
    bool DeletePass(std::int64_t pass, bool withPassRow)
    {
        // Each of these tables is cleared by its pass column. These statements are prepared on
        // every call, not cached.
        for (const char* table :
             {"channels", "timestamps", "samples", "status_records", "limit_events"}) {
            SqliteStatement remove(db_, std::string("DELETE FROM ") + table + " WHERE pass = ?1");
            remove.Bind(1, pass).Run();
        }
        // Without deleting the passes row, the result is true whatever the id, because only that
        // delete shows whether the pass existed.
        if (!withPassRow) {
            return true;
        }
        SqliteStatement remove(db_, "DELETE FROM passes WHERE id = ?1");
        remove.Bind(1, pass).Run();
        // Changes() counts the rows the last DELETE removed, so this is true only when the id was
        // present.
        const bool found = db_.Changes() > 0;
        RemoveUnusedDefinitions();
        return found;
    }

    // The pass's row with the store's counts, new or (with `id`) updated.
    std::int64_t WritePassRow(const TelemetryStore& store, const PassFacts& facts,
                              const std::string& definitionSha, std::optional<std::int64_t> id)
    {
        // The definition is stored before the pass row that names it by digest.
        WriteDefinition(store.Definition, definitionSha);
        const PassSummary summary = SummaryOf(store);
        // When id is empty, ?1 binds NULL, and the new id is read back with LastInsertId. When id
        // is given, the conflict on it updates every column except id and station.
        SqliteStatement& pass = Cached(
            "INSERT INTO passes (id, log, sha256, station, definition, definition_sha256, "
            "first_utc_ms, last_utc_ms, complete, record_count, status_frame_count, "
            "time_frame_count, sample_count_0, sample_count_1, sample_count_2, sample_count_3, "
            "sample_count_4, sample_count_5, sample_count_6, skipped_bytes, yellow_count, "
            "red_count, event_count, imported_utc_ms, skipped_room_for_frame) VALUES (?1, ?2, ?3, "
            "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, "
            "?22, ?23, ?24, ?25) "
            "ON CONFLICT (id) DO UPDATE SET log = excluded.log, definition = "
            "excluded.definition, definition_sha256 = excluded.definition_sha256, first_utc_ms "
            "= excluded.first_utc_ms, last_utc_ms = excluded.last_utc_ms, complete = "
            "excluded.complete, record_count = excluded.record_count, status_frame_count = "
            "excluded.status_frame_count, time_frame_count = excluded.time_frame_count, "
            "sample_count_0 = excluded.sample_count_0, sample_count_1 = "
            "excluded.sample_count_1, sample_count_2 = excluded.sample_count_2, sample_count_3 "
            "= excluded.sample_count_3, sample_count_4 = excluded.sample_count_4, "
            "sample_count_5 = excluded.sample_count_5, sample_count_6 = "
            "excluded.sample_count_6, skipped_bytes = excluded.skipped_bytes, yellow_count = "
            "excluded.yellow_count, red_count = excluded.red_count, event_count = "
            "excluded.event_count, imported_utc_ms = excluded.imported_utc_ms, sha256 = "
            "excluded.sha256, "
            "skipped_room_for_frame = excluded.skipped_room_for_frame");
        pass.Bind(1, id)
            .Bind(2, facts.LogPath)
            .Bind(3, facts.Sha256)
            .Bind(4, facts.Station)
            .Bind(5, store.Definition.Name)
            .Bind(6, definitionSha)
            .Bind(7, summary.FirstMs)
            .Bind(8, summary.LastMs)
            .Bind(9, facts.Complete ? 1 : 0)
            .Bind(10, int{store.RecordCount})
            .Bind(11, int{store.StatusFrameCount})
            .Bind(12, int{store.TimeFrameCount});
        // The seven sample_count columns take ?13 to ?19, channel c at ?(13 + c), and ?20 comes
        // next. This binding matches the SQL only while kChannelCount is 7.
        for (int c = 0; c < kChannelCount; ++c) {
            pass.Bind(13 + c, int{store.SampleCount[static_cast<std::size_t>(c)]});
        }
        pass.Bind(20, static_cast<std::int64_t>(facts.SkippedBytes))
            .Bind(21, summary.Yellow)
            .Bind(22, summary.Red)
            .Bind(23, static_cast<int>(store.LimitEvents.size()))
            .Bind(24, NowMs())
            .Bind(25, facts.SkippedRoomForFrame ? 1 : 0);
        pass.Run();
        return id ? *id : db_.LastInsertId();
    }

    // The definition the pass was decoded by, once for all its passes.
    void WriteDefinition(const SpacecraftDefinition& definition, const std::string& sha256)
    {
        // The JSON is rebuilt only when the digest differs from the last one, so a batch under one
        // definition serializes it once. The INSERT still runs each time, and DO NOTHING keeps a
        // copy already stored.
        if (sha256 != definitionJsonSha_) {
            definitionJson_ = DefinitionJson(definition);
            definitionJsonSha_ = sha256;
        }
        SqliteStatement& insert = Cached(
            "INSERT INTO definitions (sha256, content) VALUES (?1, ?2) "
            "ON CONFLICT (sha256) DO NOTHING");
        insert.Bind(1, sha256).Bind(2, definitionJson_).Run();
    }

    // Definitions no pass refers to any more.
    void RemoveUnusedDefinitions()
    {
        db_.Execute(
            "DELETE FROM definitions WHERE sha256 NOT IN "
            "(SELECT definition_sha256 FROM passes)");
    }

    // What the store holds beyond `progress`.
    void WriteRows(const TelemetryStore& store, std::int64_t pass, PassProgress& progress)
    {
        // Channels are written once per pass. The flag makes later appends skip them.
        if (!progress.ChannelsWritten) {
            WriteChannels(store, pass);
            progress.ChannelsWritten = true;
        }
        WriteTimestamps(store, pass, progress);
        WriteSamples(store, pass, progress);
        WriteStatusRecords(store, pass, progress);
        WriteEvents(store, pass, progress);
    }

    void WriteChannels(const TelemetryStore& store, std::int64_t pass)
    {
        SqliteStatement& insert = Cached(
            "INSERT INTO channels (pass, channel, name, unit, red_low, "
            "yellow_low, yellow_high, red_high, persistence) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        const auto write = [&](int channel, const std::string& name, const std::string& unit,
                               const std::optional<Limits>& limits) {
            insert.Bind(1, pass).Bind(2, channel).Bind(3, name).Bind(4, unit);
            if (limits) {
                insert.Bind(5, limits->RedLow)
                    .Bind(6, limits->YellowLow)
                    .Bind(7, limits->YellowHigh)
                    .Bind(8, limits->RedHigh)
                    .Bind(9, limits->Persistence);
            }
            insert.Run();
        };
        // There is one row per channel, then one for EDAC under kEdacChannel, named "EDAC" with no
        // unit. The readings queries join channels by pass and channel, and they need this row to
        // reach EDAC too.
        for (int c = 0; c < kChannelCount; ++c) {
            const auto k = static_cast<std::size_t>(c);
            // Names and units are held as CP1252 and stored as UTF-8.
            write(c, Cp1252ToUtf8(store.Channels[k].Name), Cp1252ToUtf8(store.Channels[k].Unit),
                  store.Definition.Channels[k].Limit);
        }
        write(kEdacChannel, "EDAC", "", store.Definition.EdacLimit);
    }

    void WriteTimestamps(const TelemetryStore& store, std::int64_t pass, PassProgress& progress)
    {
        SqliteStatement& insert = Cached(
            "INSERT INTO timestamps (pass, number, text, form, utc_ms) "
            "VALUES (?1, ?2, ?3, ?4, ?5)");
        // Index 0 is never written, and progress keeps the last index written. Starting from 0
        // with 5 entries, indices 1 to 4 are inserted and progress becomes 4.
        for (std::size_t k = progress.Timestamps + 1; k < store.Timestamps.size(); ++k) {
            const TimestampRef ref{static_cast<std::uint32_t>(k)};
            insert.Bind(1, pass)
                .Bind(2, static_cast<std::int64_t>(k))
                .Bind(3, Cp1252ToUtf8(store.Text(ref)))
                .Bind(4, FormKey(store.Timestamps[k].Form))
                .Bind(5, store.Timestamps[k].InstantMs);
            insert.Run();
        }
        progress.Timestamps = store.Timestamps.size() - 1;
    }

    void WriteSamples(const TelemetryStore& store, std::int64_t pass, PassProgress& progress)
    {
        SqliteStatement& insert = Cached(
            "INSERT INTO samples (pass, channel, sample, record, timestamp, "
            "utc_ms, raw, value, state) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        for (int c = 0; c < kChannelCount; ++c) {
            const auto k = static_cast<std::size_t>(c);
            // Samples are numbered from 1 to SampleCount. With progress 10 and a count of 14,
            // samples 11 to 14 are inserted and progress becomes 14.
            for (int n = progress.Samples[k] + 1; n <= store.SampleCount[k]; ++n) {
                const auto s = static_cast<std::size_t>(n);
                // Both the timestamp index and its instant are stored. The instant is read back as
                // optional, since a timestamp may have none.
                const TimestampRef time = store.ChannelSampleTimestamp[k][s];
                insert.Bind(1, pass)
                    .Bind(2, c)
                    .Bind(3, n)
                    .Bind(4, int{store.SampleRecord[k][s]})
                    .Bind(5, static_cast<std::int64_t>(time.Index))
                    .Bind(6, store.InstantOf(time))
                    .Bind(7, int{store.SampleRaw[k][s]})
                    .Bind(8, store.SampleTable[k][s])
                    .Bind(9, StateKey(store.SampleLimit[k][s]));
                insert.Run();
            }
            progress.Samples[k] = store.SampleCount[k];
        }
    }

    void WriteStatusRecords(const TelemetryStore& store, std::int64_t pass, PassProgress& progress)
    {
        SqliteStatement& insert = Cached(
            "INSERT INTO status_records (pass, frame, record, timestamp, "
            "utc_ms, edac, status1, status2, payload, state) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        // Status frames are numbered from 1 like samples. Each one points through StatusRecord to
        // the frame record holding its time, EDAC count and bytes.
        for (int n = progress.StatusFrames + 1; n <= store.StatusFrameCount; ++n) {
            const auto s = static_cast<std::size_t>(n);
            const FrameRecord& record =
                store.Records[static_cast<std::size_t>(store.StatusRecord[s])];
            // A negative status byte means the frame had none, and it is stored as NULL.
            const auto statusByte = [](std::int16_t b) {
                return b < 0 ? std::nullopt : std::optional<int>(b);
            };
            insert.Bind(1, pass)
                .Bind(2, n)
                .Bind(3, int{store.StatusRecord[s]})
                .Bind(4, static_cast<std::int64_t>(record.Timestamp.Index))
                .Bind(5, store.InstantOf(record.Timestamp))
                .Bind(6, int{record.Edac})
                .Bind(7, statusByte(record.Status1))
                .Bind(8, statusByte(record.Status2))
                .Bind(9, std::span<const std::uint8_t>(record.HexBytes.data(), kStatusPayloadBytes))
                .Bind(10, StateKey(store.EdacLimit[s]));
            insert.Run();
        }
        progress.StatusFrames = store.StatusFrameCount;
    }

    void WriteEvents(const TelemetryStore& store, std::int64_t pass, PassProgress& progress)
    {
        SqliteStatement& insert = Cached(
            "INSERT INTO limit_events (pass, number, channel, sample, "
            "timestamp, utc_ms, value, state, previous) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        // Unlike the other arrays, events are 0-based in the store. The stored number is index +
        // 1, and progress.Events counts the events written, advancing row by row.
        for (; progress.Events < store.LimitEvents.size(); ++progress.Events) {
            const LimitEvent& event = store.LimitEvents[progress.Events];
            insert.Bind(1, pass)
                .Bind(2, static_cast<std::int64_t>(progress.Events + 1))
                .Bind(3, event.Channel)
                .Bind(4, event.Sample)
                .Bind(5, static_cast<std::int64_t>(event.Timestamp.Index))
                .Bind(6, store.InstantOf(event.Timestamp))
                .Bind(7, event.Value)
                .Bind(8, LimitStateKey(event.State))
                .Bind(9, LimitStateKey(event.Previous));
            insert.Run();
        }
    }

    std::vector<PassRow> ReadPasses(const PassFilter& filter)
    {
        // An absent filter part binds NULL, which makes its condition true. A pass matches when
        // its span overlaps the range: with range [1000, 2000), a pass from 500 to 1000 is listed,
        // and one from 2000 to 2500 is not. Passes with no first time sort last.
        SqliteStatement select(
            db_,
            "SELECT id, log, sha256, station, definition, first_utc_ms, last_utc_ms, "
            "record_count, status_frame_count, time_frame_count, sample_count_0, "
            "sample_count_1, sample_count_2, sample_count_3, sample_count_4, sample_count_5, "
            "sample_count_6, yellow_count, red_count, event_count FROM passes "
            "WHERE (?1 IS NULL OR last_utc_ms >= ?1) AND (?2 IS NULL OR first_utc_ms < ?2) "
            "AND (?3 IS NULL OR station = ?3) ORDER BY first_utc_ms IS NULL, first_utc_ms, id");
        select.Bind(1, filter.Range.FromMs).Bind(2, filter.Range.ToMs).Bind(3, filter.Station);
        std::vector<PassRow> rows;
        while (select.Step()) {
            PassRow row;
            row.Id = select.Integer(0);
            row.Log = select.Text(1);
            row.Sha256 = select.Text(2);
            row.Station = select.Text(3);
            row.Definition = select.Text(4);
            row.FirstMs = select.OptionalInteger(5);
            row.LastMs = select.OptionalInteger(6);
            row.RecordCount = static_cast<int>(select.Integer(7));
            row.StatusFrameCount = static_cast<int>(select.Integer(8));
            row.TimeFrameCount = static_cast<int>(select.Integer(9));
            for (int c = 0; c < kChannelCount; ++c) {
                row.SampleCount[static_cast<std::size_t>(c)] =
                    static_cast<int>(select.Integer(10 + c));
            }
            row.YellowCount = static_cast<int>(select.Integer(17));
            row.RedCount = static_cast<int>(select.Integer(18));
            row.EventCount = static_cast<int>(select.Integer(19));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The channel's readings as (pass, number, utc_ms, value, state):
    // samples, or the EDAC counts of the status frames.
    static std::string ReadingsOf(int channel)
    {
        // EDAC readings come from status_records, renamed to the samples' columns, with the EDAC
        // index as a constant channel. This is why the EDAC SQL has no ?4.
        if (channel == kEdacChannel) {
            return "SELECT pass, frame AS number, utc_ms, edac AS value, state, " +
                   std::to_string(kEdacChannel) + " AS channel FROM status_records";
        }
        return "SELECT pass, sample AS number, utc_ms, value, state, channel FROM samples "
               "WHERE channel = ?4";
    }

    // Only the conditions a query has, so the indexes serve them: ?1 the
    // pass, ?2 and ?3 the range.
    static std::string Conditions(const std::optional<std::int64_t>& pass, const UtcRange& range)
    {
        std::string sql;
        if (pass) {
            sql += " AND r.pass = ?1";
        }
        if (range.FromMs) {
            sql += " AND r.utc_ms >= ?2";
        }
        if (range.ToMs) {
            sql += " AND r.utc_ms < ?3";
        }
        return sql;
    }

    static void BindConditions(SqliteStatement& statement, const std::optional<std::int64_t>& pass,
                               const UtcRange& range, int channel)
    {
        if (pass) {
            statement.Bind(1, *pass);
        }
        if (range.FromMs) {
            statement.Bind(2, *range.FromMs);
        }
        if (range.ToMs) {
            statement.Bind(3, *range.ToMs);
        }
        // Only the samples SQL names ?4, so the channel is bound only there.
        if (channel != kEdacChannel) {
            statement.Bind(4, channel);
        }
    }

    void ReadSamples(const SampleQuery& query, const std::function<void(const SampleRow&)>& take)
    {
        // "WHERE 1" lets each condition that is present start with AND.
        SqliteStatement select(
            db_, "SELECT r.utc_ms, r.pass, r.number, r.value, c.unit, r.state FROM (" +
                     ReadingsOf(query.Channel) +
                     ") AS r JOIN channels AS c ON c.pass = r.pass AND c.channel = r.channel "
                     "WHERE 1" +
                     Conditions(query.Pass, query.Range) + " ORDER BY r.pass, r.number");
        BindConditions(select, query.Pass, query.Range, query.Channel);
        // One row is reused for every reading; each step overwrites all of its fields before take
        // sees it.
        SampleRow row;
        while (select.Step()) {
            row.UtcMs = select.OptionalInteger(0);
            row.Pass = select.Integer(1);
            row.Sample = static_cast<int>(select.Integer(2));
            row.Value = select.Real(3);
            row.Unit = select.Text(4);
            row.State = LimitStateFromKey(select.Text(5));
            take(row);
        }
    }

    std::vector<TrendRow> ReadTrend(const TrendQuery& query)
    {
        const std::string bucket = TrendBucketSql(query.By);
        // Trend by pass needs the pass's first time, and the other buckets need the reading's own
        // time. Rows without the needed time are left out. The state sums count true comparisons
        // as 1.
        const std::string timed =
            query.By == TrendBucket::Pass ? "p.first_utc_ms IS NOT NULL" : "r.utc_ms IS NOT NULL";
        SqliteStatement select(
            db_, "SELECT " + bucket +
                     " AS bucket, count(*), min(r.value), avg(r.value), max(r.value), "
                     "sum(r.state IN ('yellow_low', 'yellow_high')), "
                     "sum(r.state IN ('red_low', 'red_high')) FROM (" +
                     ReadingsOf(query.Channel) + ") AS r JOIN passes AS p ON p.id = r.pass WHERE " +
                     timed + Conditions(std::nullopt, query.Range) + " GROUP BY " +
                     TrendGroupSql(query.By) + " ORDER BY " + TrendGroupSql(query.By));
        BindConditions(select, std::nullopt, query.Range, query.Channel);
        std::vector<TrendRow> rows;
        while (select.Step()) {
            TrendRow row;
            row.BucketMs = select.Integer(0);
            row.Count = static_cast<int>(select.Integer(1));
            row.Min = select.Real(2);
            row.Mean = select.Real(3);
            row.Max = select.Real(4);
            row.Yellow = static_cast<int>(select.Integer(5));
            row.Red = static_cast<int>(select.Integer(6));
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<EventRow> ReadEvents(const UtcRange& range)
    {
        SqliteStatement select(
            db_,
            "SELECT e.pass, e.channel, c.name, e.sample, e.utc_ms, coalesce(t.text, ''), e.value, "
            "e.state, e.previous FROM limit_events AS e "
            "JOIN channels AS c ON c.pass = e.pass AND c.channel = e.channel "
            "LEFT JOIN timestamps AS t ON t.pass = e.pass AND t.number = e.timestamp "
            "WHERE (?1 IS NULL OR e.utc_ms >= ?1) AND (?2 IS NULL OR e.utc_ms < ?2) "
            "ORDER BY e.pass, e.number");
        select.Bind(1, range.FromMs).Bind(2, range.ToMs);
        std::vector<EventRow> rows;
        while (select.Step()) {
            EventRow row;
            row.Pass = select.Integer(0);
            row.Channel = static_cast<int>(select.Integer(1));
            row.Name = select.Text(2);
            row.Sample = static_cast<int>(select.Integer(3));
            row.UtcMs = select.OptionalInteger(4);
            row.Timestamp = select.Text(5);
            row.Value = select.Real(6);
            // A state key that is not recognised reads as Green.
            row.State = LimitStateFromKey(select.Text(7)).value_or(LimitState::Green);
            row.Previous = LimitStateFromKey(select.Text(8)).value_or(LimitState::Green);
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The statements of an import, prepared once for all its passes.
    SqliteStatement& Cached(std::string_view sql)
    {
        // Statements are keyed by their SQL text. The first use prepares the statement, and later
        // uses reset it. The reference stays valid while statements_ holds its unique_ptr, even if
        // the map rehashes.
        auto& statement = statements_[std::string(sql)];
        if (!statement) {
            statement = std::make_unique<SqliteStatement>(db_, sql);
        }
        statement->Reset();
        return *statement;
    }

    // Members are destroyed in reverse order, so the batch and the cached statements go before db_
    // closes the connection.
    SqliteDb db_;
    // This holds a transaction only between BeginImports and CommitImports.
    std::optional<SqliteTransaction> batch_;
    // This is the JSON of the last definition written, reused while the digest in
    // definitionJsonSha_ stays the same.
    std::string definitionJson_;
    std::string definitionJsonSha_;
    // These are statements prepared by Cached, kept for the archive's whole life.
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> statements_;
};

std::string DataHome()
{
    // XDG_DATA_HOME is used only when it is an absolute path. Otherwise the data home is
    // $HOME/.local/share, or ./.local/share when HOME is unset.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
        return data;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/share";
}

}  // namespace

std::string DefaultArchivePath() { return DataHome() + "/corvane/archive.sqlite"; }

std::string ArchiveLocationFromEnvironment()
{
    // A non-empty CORVANE_ARCHIVE overrides the default path.
    if (const char* named = std::getenv("CORVANE_ARCHIVE"); named != nullptr && *named != '\0') {
        return named;
    }
    return DefaultArchivePath();
}

// A writer killed in the middle leaves its write-ahead log for the next
// connection to recover, which a read-only one cannot do: a connection
// that may write recovers it by reading, and does nothing else.
void RecoverInterruptedWrite(const std::string& location)
{
    SqliteDb db(location, SqliteDb::Mode::ReadWrite);
    db.SetBusyTimeout(kBusyTimeoutMs);
    // The value is discarded; it is the read that counts. The busy timeout lets it wait for a
    // writer that is still live.
    db.PragmaInteger("schema_version");
}

std::unique_ptr<PassArchive> OpenSqliteArchive(const std::string& location, bool readOnly)
{
    if (!readOnly) {
        std::error_code ignored;
        // The default folder is made on first use; a folder that cannot be
        // made shows as an archive that cannot be opened.
        std::filesystem::create_directories(std::filesystem::path(location).parent_path(), ignored);
    }
    try {
        try {
            return std::make_unique<SqliteArchive>(location, readOnly);
        } catch (const ArchiveError& failure) {
            // Only a read-only open that fails with ReadOnly is retried, once, after recovery.
            // Every other failure passes on unchanged.
            if (!readOnly || failure.Problem() != ArchiveProblem::ReadOnly) {
                throw;
            }
            RecoverInterruptedWrite(location);
            return std::make_unique<SqliteArchive>(location, readOnly);
        }
    } catch (const SqliteError& error) {
        throw ArchiveError(ProblemOf(error), error.what());
    }
}

}  // namespace corvane
