// SPDX-License-Identifier: GPL-3.0-or-later
// The pass archive on a PostgreSQL server. Each pass is one transaction
// (a batch of imports is no transaction of its own here: a connection lost
// then costs the pass in flight, not the batch). Every statement binds
// its values as parameters; a table's rows of a pass go in one statement. When
// the server goes away the next use of the archive waits a while for it
// to come back, so a restarted server costs a retry, not the import.
#include "archive/postgres_archive.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "archive/archive_location.h"
#include "archive/definition_digest.h"
#include "archive/definition_json.h"
#include "archive/pass_rows_reader.h"
#include "archive/pass_summary.h"
#include "archive/pg_connection.h"
#include "archive/postgres_schema.h"
#include "archive/timestamp_form_keys.h"
#include "model/cp1252.h"
#include "model/limit_state_keys.h"
#include "model/telemetry_store.h"

namespace corvane {
namespace {

// Channel number given to the EDAC pseudo-channel. WriteChannels writes a channel row under it,
// and ReadingsOf sends any query for it to status_records instead of samples, so the two must use
// this same number.
constexpr int kEdacChannel = kEdacLimitIndex;
// Only this many leading bytes of a record's HexBytes are stored as a status record's payload, so
// HexBytes must hold at least four.
constexpr std::size_t kStatusPayloadBytes = 4;

// A server restart (a crash's recovery included) takes seconds: the first
// use after a lost connection waits this long for the server to return.
constexpr std::chrono::milliseconds kServerReturnWait{15000};
// Pause between reconnect attempts in EnsureConnected. With the 15000 ms wait, this allows at most
// about sixty attempts (15000 / 250). There are fewer when each attempt itself spends time
// connecting.
constexpr std::chrono::milliseconds kServerPoll{250};

// Settings a URI may override: how long a connection attempt waits, how
// soon a silent server is noticed, what the server calls us.
constexpr const char* kConnectTimeoutSeconds = "10";
// By the usual keepalive rules, a silent server is noticed after about 30 s idle plus 3 unanswered
// probes 10 s apart: roughly 60 s in all.
constexpr const char* kKeepaliveIdleSeconds = "30";
constexpr const char* kKeepaliveIntervalSeconds = "10";
constexpr const char* kKeepaliveCount = "3";

// The server's codes for a refusal to write, a full disk, a failing disk,
// and a wait that came to nothing.
constexpr std::string_view kInsufficientPrivilege = "42501";
// Both a missing privilege and a read-only transaction map to ReadOnly. StartSession's read-only
// setting makes the server answer any write with this second code.
constexpr std::string_view kReadOnlyTransaction = "25006";
constexpr std::string_view kDiskFull = "53100";
constexpr std::string_view kIoError = "58030";
// These four states map to Busy. All other statement codes not listed here fall through to Failed
// in ProblemOf.
constexpr std::array<std::string_view, 4> kBusyStates = {"40001", "40P01", "55P03", "57014"};

// Every table whose rows belong to one pass by a pass column. DeleteRows empties each in this
// order, and DeleteBeyond trims four of them.
constexpr std::array<const char*, 5> kPassTables = {"channels", "timestamps", "samples",
                                                    "status_records", "limit_events"};

// Wall-clock milliseconds since the system clock's epoch. It can jump with the clock, unlike the
// steady clock EnsureConnected uses.
std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Failures of the connection itself map by their kind alone. Only a failing statement is sorted by
// its SQLSTATE. For example, a statement failing with 53100 becomes DiskFull, while an unlisted
// code becomes Failed.
ArchiveProblem ProblemOf(const PgError& error)
{
    switch (error.Failure()) {
        case PgFailure::Unreachable: return ArchiveProblem::Unreachable;
        case PgFailure::Refused: return ArchiveProblem::CannotOpen;
        case PgFailure::ConnectionLost: return ArchiveProblem::ConnectionLost;
        case PgFailure::Statement: break;
    }
    const std::string& state = error.SqlState();
    if (state == kInsufficientPrivilege || state == kReadOnlyTransaction) {
        return ArchiveProblem::ReadOnly;
    }
    if (state == kDiskFull) {
        return ArchiveProblem::DiskFull;
    }
    if (state == kIoError) {
        return ArchiveProblem::CannotWrite;
    }
    if (std::find(kBusyStates.begin(), kBusyStates.end(), state) != kBusyStates.end()) {
        return ArchiveProblem::Busy;
    }
    return ArchiveProblem::Failed;
}

// A pass's row: its columns and their placeholders, the values bound.
struct PassRowValues {
    // Placeholders are numbered in the order values are added. DeleteBeyond relies on this when it
    // writes $1 by hand after adding the pass first.
    PgParams Params;
    // Kept in Set's call order, so Names, Placeholders and Assignments list the columns in the
    // same order.
    std::vector<std::pair<std::string, std::string>> Columns;  // name, placeholder

    template <typename T>
    void Set(const char* column, const T& value)
    {
        // Params.Add binds the value and returns its placeholder text, which is kept beside the
        // column name.
        Columns.emplace_back(column, Params.Add(value));
    }

    // For columns log then definition, this gives "log, definition". Placeholders gives "$1, $2",
    // and Assignments "log = $1, definition = $2".
    std::string Names() const
    {
        return Joined([](const auto& c) { return c.first; });
    }
    std::string Placeholders() const
    {
        return Joined([](const auto& c) { return c.second; });
    }
    std::string Assignments() const
    {
        return Joined([](const auto& c) { return c.first + " = " + c.second; });
    }

private:
    template <typename Part>
    std::string Joined(Part part) const
    {
        // The separator goes only between parts, so no columns give an empty string.
        std::string text;
        for (const auto& column : Columns) {
            if (!text.empty()) {
                text += ", ";
            }
            text += part(column);
        }
        return text;
    }
};

// The pass's row with the store's counts; with `identity` its sha256 and
// station too (a row being made, not one being updated).
PassRowValues PassValues(const TelemetryStore& store, const PassFacts& facts,
                         const std::string& definitionSha, bool identity)
{
    // First and last times plus the yellow and red counts, derived from the store.
    const PassSummary summary = SummaryOf(store);
    // One column name per channel, in channel order. ReadPasses reads the same seven columns back
    // as result columns 10 to 16.
    static constexpr std::array<const char*, kChannelCount> kSampleCounts = {
        "sample_count_0", "sample_count_1", "sample_count_2", "sample_count_3",
        "sample_count_4", "sample_count_5", "sample_count_6"};
    PassRowValues row;
    // sha256 and station form the conflict key of InsertPass. They are only set when asked for, so
    // an ordinary update leaves a row's key alone. The pending-pass takeover in ImportPass asks
    // for them so the row takes the log's real sha256.
    if (identity) {
        row.Set("sha256", std::string_view(facts.Sha256));
        row.Set("station", std::string_view(facts.Station));
    }
    row.Set("log", std::string_view(facts.LogPath));
    row.Set("definition", std::string_view(store.Definition.Name));
    row.Set("definition_sha256", std::string_view(definitionSha));
    row.Set("first_utc_ms", summary.FirstMs);
    row.Set("last_utc_ms", summary.LastMs);
    // Stored as 1 or 0, not as a boolean.
    row.Set("complete", facts.Complete ? 1 : 0);
    // The braces make a narrowing conversion a compile error, so these counts must already fit an
    // int.
    row.Set("record_count", int{store.RecordCount});
    row.Set("status_frame_count", int{store.StatusFrameCount});
    row.Set("time_frame_count", int{store.TimeFrameCount});
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        row.Set(kSampleCounts[c], int{store.SampleCount[c]});
    }
    row.Set("skipped_bytes", static_cast<std::int64_t>(facts.SkippedBytes));
    row.Set("skipped_room_for_frame", facts.SkippedRoomForFrame ? 1 : 0);
    row.Set("yellow_count", summary.Yellow);
    row.Set("red_count", summary.Red);
    // CountProblems later compares this count with the limit_events rows actually stored.
    row.Set("event_count", static_cast<int>(store.LimitEvents.size()));
    // Set on every call, so each append or update of a pass also moves its import time.
    row.Set("imported_utc_ms", NowMs());
    return row;
}

// Settings that come before the URI's own: it may override every one.
std::vector<std::pair<std::string, std::string>> ConnectionSettings(const std::string& uri)
{
    // libpq connection parameters. The defaults come first so that a setting in the URI itself
    // wins.
    std::vector<std::pair<std::string, std::string>> settings = {
        {"application_name", "corvane"},
        {"client_encoding", "UTF8"},
        {"connect_timeout", kConnectTimeoutSeconds},
        {"keepalives_idle", kKeepaliveIdleSeconds},
        {"keepalives_interval", kKeepaliveIntervalSeconds},
        {"keepalives_count", kKeepaliveCount},
    };
    // sslmode is added only when ImpliedSslMode derives one from the URI.
    if (const auto mode = ImpliedSslMode(uri)) {
        settings.emplace_back("sslmode", *mode);
    }
    return settings;
}

// The pass reader's view of the server: each query's rows one by one.
class PgPassRows {
public:
    // Holds a reference, so the connection must outlive this reader.
    explicit PgPassRows(PgConnection& db) : db_(db) {}

    template <typename Parameter, typename Take>
    void ForEach(std::string_view sql, const Parameter& parameter, Take take)
    {
        PgParams params;
        params.Add(Bound(parameter));
        // Each row arrives as its own result, which is why Row always reads row 0.
        db_.ForEachRow(sql, params, [&](const PgResult& result) { take(Row{result}); });
    }

private:
    // Refers to the result of the current callback only, so take must not keep a Row past its
    // call.
    struct Row {
        const PgResult& Result;
        bool IsNull(int column) const { return Result.IsNull(0, column); }
        std::int64_t Integer(int column) const { return Result.Integer(0, column); }
        double Real(int column) const { return Result.Real(0, column); }
        std::string Text(int column) const { return Result.Text(0, column); }
        std::optional<std::int64_t> OptionalInteger(int column) const
        {
            return Result.OptionalInteger(0, column);
        }
    };
    static std::int64_t Bound(std::int64_t value) { return value; }
    static std::string_view Bound(const std::string& text) { return text; }

    PgConnection& db_;
};

// Every public method runs its work through Guard. That wrapper reconnects first when needed and
// turns PgError into ArchiveError. Writes use one transaction per pass, with lost_ and unsure_
// carrying state from one call to the next.
class PostgresArchive final : public PassArchive {
public:
    // readOnly_ is declared before db_, so it is set before the connection is made. StartSession
    // runs before Prepare so a read-only session already applies while the schema is checked.
    PostgresArchive(const std::string& uri, bool readOnly)
        : readOnly_(readOnly), db_(uri, ConnectionSettings(uri))
    {
        StartSession();
        Prepare();
    }

    // The whole import, definition included, is one transaction inside ImportPass.
    ImportResult Import(const TelemetryStore& store, const PassFacts& facts) override
    {
        return Guard([&] { return ImportPass(store, facts); });
    }

    // Each pass commits on its own: see the top of this file.
    void BeginImports() override {}
    void CommitImports() override {}

    // Returns the id of the pass row that later appends and FinishPass refer to.
    std::int64_t BeginPass(const TelemetryStore& store, const PassFacts& facts) override
    {
        return Guard([&] { return BeginGrowingPass(store, facts); });
    }

    void AppendToPass(std::int64_t pass, const TelemetryStore& store, const PassFacts& facts,
                      PassProgress& progress) override
    {
        // A commit whose answer was lost may have landed: the next append
        // first clears what lies beyond the progress known.
        const bool unsure = unsure_.contains(pass);
        // Any failure, not only a lost connection, marks the pass unsure. The next append then
        // first deletes whatever lies beyond the caller's progress.
        try {
            Guard([&] { AppendToGrowingPass(pass, store, facts, progress, unsure); });
        } catch (const ArchiveError&) {
            unsure_.insert(pass);
            throw;
        }
        // A committed append leaves the rows exactly at progress, so no trimming is needed next
        // time.
        unsure_.erase(pass);
    }

    // Gives a grown pass its log's real sha256 in a single statement, with no explicit
    // transaction.
    void FinishPass(std::int64_t pass, const std::string& sha256) override
    {
        Guard([&] {
            PgParams params;
            db_.Execute("UPDATE passes SET sha256 = " + params.Add(std::string_view(sha256)) +
                            " WHERE id = " + params.Add(pass),
                        params);
        });
    }

    // Reads the passes that match the filter; ReadPasses shows the rules for the range and
    // station.
    std::vector<PassRow> Passes(const PassFilter& filter) override
    {
        return Guard([&] { return ReadPasses(filter); });
    }

    // take runs once per row while the query's rows are still arriving.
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

    // The BEGIN is sent by hand to get this isolation level. Begun::Already makes the
    // PgTransaction take ownership of ending it, including when ReadArchivedPass throws. Payload
    // bytes are asked for as hex text through the column expression passed to the reader.
    std::optional<ArchivedPass> LoadPass(std::int64_t pass) override
    {
        return Guard([&] {
            // One snapshot of the pass, however a station goes on writing.
            db_.Execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
            PgTransaction snapshot(db_, PgTransaction::Begun::Already);
            PgPassRows rows(db_);
            auto loaded = pass_rows::ReadArchivedPass(rows, pass, "encode(payload, 'hex')");
            snapshot.Commit();
            return loaded;
        });
    }

    // Returns false for an id that has no row.
    bool Remove(std::int64_t pass) override
    {
        return Guard([&] {
            PgParams params;
            // The pass's other rows go with it (ON DELETE CASCADE).
            return db_.Execute("DELETE FROM passes WHERE id = " + params.Add(pass), params)
                       .Affected() > 0;
        });
    }

    // A single call reports both the schema version and every pass whose stored rows disagree with
    // its counts.
    ArchiveCheck Check() override
    {
        return Guard([&] {
            ArchiveCheck check;
            check.SchemaVersion = PgSchemaVersion(db_);
            check.Problems = CountProblems();
            return check;
        });
    }

private:
    // Turns the server's failures into the archive's problems, and makes a
    // lost connection anew first.
    template <typename Work>
    auto Guard(Work work) -> decltype(work())
    {
        // EnsureConnected sits inside the try, so a failed reconnect also leaves as an
        // ArchiveError.
        try {
            EnsureConnected();
            return work();
        } catch (const PgError& error) {
            // Every failure resets lost_ from its own kind, so only a lost connection makes the
            // next use wait. For example, a failed reconnect that reports Unreachable stops
            // further waiting.
            lost_ = error.Failure() == PgFailure::ConnectionLost;
            throw ArchiveError(ProblemOf(error), error.what());
        }
    }

    // After a lost connection, waits for the server to return; while it
    // stays away, each use tries once.
    void EnsureConnected()
    {
        // An open connection needs no reconnect, and so no wait.
        if (db_.IsOpen()) {
            return;
        }
        // The deadline counts from the first attempt of this call, not from when the connection
        // was lost.
        const auto until = std::chrono::steady_clock::now() + kServerReturnWait;
        for (;;) {
            try {
                db_.Reconnect();
                StartSession();
                lost_ = false;
                return;
            } catch (const PgError&) {
                // A server that comes back refuses connections while it
                // starts up, and may have finished by the time it is
                // asked why: any failure is waited out for a while.
                const bool waiting = lost_ && std::chrono::steady_clock::now() < until;
                if (!waiting) {
                    lost_ = false;
                    throw;
                }
            }
            // Reached only after a failed attempt that is still within the wait.
            std::this_thread::sleep_for(kServerPoll);
        }
    }

    // Called again on every reconnect, because a session setting does not carry over to a new
    // connection. With the setting on, any write fails with 25006, which ProblemOf maps to
    // ReadOnly.
    void StartSession()
    {
        if (readOnly_) {
            db_.Execute("SET default_transaction_read_only = on");
        }
    }

    // Only the schema step is wrapped here. A PgError from connecting escapes the constructor and
    // is mapped by OpenPostgresArchive.
    void Prepare()
    {
        try {
            PrepareSchema();
        } catch (const PgError& error) {
            throw ArchiveError(ProblemOf(error), error.what());
        }
    }

    // The order matters. A foreign schema is refused first, then a newer one, even when read-only.
    // A read-only open of an empty or older database is refused because it cannot migrate. Only
    // then is a writable archive created or migrated.
    void PrepareSchema()
    {
        const ArchiveKind kind = PgKindOf(db_);
        if (kind == ArchiveKind::Other) {
            throw ArchiveError(ArchiveProblem::NotAnArchive,
                               "its schema holds tables of something else");
        }
        // An empty database counts as version 0, so it goes through the same create-or-migrate
        // path as an old schema.
        const int version = kind == ArchiveKind::Corvane ? PgSchemaVersion(db_) : 0;
        if (version > kPostgresSchemaVersion) {
            throw ArchiveError(ArchiveProblem::NewerSchema,
                               "schema version " + std::to_string(version) +
                                   " is newer than this Corvane's " +
                                   std::to_string(kPostgresSchemaVersion));
        }
        if (readOnly_ && kind == ArchiveKind::Empty) {
            throw ArchiveError(ArchiveProblem::NotAnArchive, "an empty database");
        }
        if (readOnly_ && version < kPostgresSchemaVersion) {
            throw ArchiveError(ArchiveProblem::NewerSchema,
                               "schema version " + std::to_string(version) +
                                   " needs migrating; its owner opens it for writing first");
        }
        if (version < kPostgresSchemaVersion) {
            PgCreateOrMigrate(db_);
            // Checked again after migrating, so a schema the migration could not make into an
            // archive is still refused.
            if (PgKindOf(db_) != ArchiveKind::Corvane) {
                throw ArchiveError(ArchiveProblem::NotAnArchive,
                                   "its schema holds tables of something else");
            }
        }
    }

    // The pass of (sha256, station), locked for this transaction.
    std::optional<std::pair<std::int64_t, std::string>> FindPass(const PassFacts& facts)
    {
        return FindPass(facts.Sha256, facts.Station);
    }

    // FOR UPDATE keeps the row locked until the caller's transaction ends, so this must run inside
    // one. Returns the id together with the definition digest the pass was stored under.
    std::optional<std::pair<std::int64_t, std::string>> FindPass(const std::string& sha256,
                                                                 const std::string& station)
    {
        PgParams params;
        const PgResult found = db_.Execute(
            "SELECT id, definition_sha256 FROM passes WHERE sha256 = " +
                params.Add(std::string_view(sha256)) +
                " AND station = " + params.Add(std::string_view(station)) + " FOR UPDATE",
            params);
        if (found.Rows() == 0) {
            return std::nullopt;
        }
        return std::pair(found.Integer(0, 0), found.Text(0, 1));
    }

    // A new pass row; nothing when another importer holds (sha256,
    // station): the insert waits for it to commit or give up.
    std::optional<std::int64_t> InsertPass(const PassRowValues& row, bool takeOver)
    {
        // With takeOver, a conflict updates log so RETURNING still yields the existing id and a
        // row always comes back. Without it, DO NOTHING returns no row on a conflict.
        const std::string conflict = takeOver ? " ON CONFLICT (sha256, station) DO UPDATE SET "
                                                "log = excluded.log RETURNING id"
                                              : " ON CONFLICT (sha256, station) DO NOTHING "
                                                "RETURNING id";
        const PgResult inserted = db_.Execute("INSERT INTO passes (" + row.Names() + ") VALUES (" +
                                                  row.Placeholders() + ")" + conflict,
                                              row.Params);
        // No row back means a conflict under DO NOTHING, which ImportPass answers by looking the
        // pass up again.
        return inserted.Rows() == 1 ? std::optional(inserted.Integer(0, 0)) : std::nullopt;
    }

    // The row comes by value because adding the id changes its Params. The id is added last, so
    // its placeholder numbers after every column's.
    void UpdatePass(std::int64_t pass, PassRowValues row)
    {
        const std::string id = row.Params.Add(pass);
        db_.Execute("UPDATE passes SET " + row.Assignments() + " WHERE id = " + id, row.Params);
    }

    // The definition the pass was decoded by, once for all passes.
    void WriteDefinition(const SpacecraftDefinition& definition, const std::string& sha256)
    {
        PgParams params;
        // DO NOTHING means a definition shared by many passes is stored once, and repeating it is
        // no error.
        db_.Execute("INSERT INTO definitions (sha256, content) VALUES (" +
                        params.Add(std::string_view(sha256)) + ", " +
                        params.Add(std::string_view(DefinitionJson(definition))) +
                        ") ON CONFLICT (sha256) DO NOTHING",
                    params);
    }

    ImportResult ImportPass(const TelemetryStore& store, const PassFacts& facts)
    {
        // Definitions are compared by this digest, which decides below whether a stored pass is
        // kept or rewritten.
        const std::string definitionSha = DefinitionSha256(store.Definition);
        PgTransaction transaction(db_);
        WriteDefinition(store.Definition, definitionSha);
        auto found = FindPass(facts);
        // A live pass this log was the recording of, left unfinished by a
        // session that ended without the server: the import takes it over.
        if (!found) {
            // The row is looked up under PendingDigest of the log path instead of the log's
            // sha256.
            if (const auto pending = FindPass(PendingDigest(facts.LogPath), facts.Station)) {
                DeleteRows(pending->first);
                // identity is true here, so the row takes the log's real sha256 and station in
                // place of the pending digest.
                UpdatePass(pending->first, PassValues(store, facts, definitionSha, true));
                PassProgress progress;
                // A fresh PassProgress, so every row of the store is written after the old rows
                // were deleted.
                WriteRows(store, pending->first, progress);
                transaction.Commit();
                return {ImportOutcome::Replaced, pending->first};
            }
        }
        if (!found) {
            if (const auto pass =
                    InsertPass(PassValues(store, facts, definitionSha, true), false)) {
                PassProgress progress;
                WriteRows(store, *pass, progress);
                transaction.Commit();
                return {ImportOutcome::Stored, *pass};
            }
            // Another importer stored it meanwhile.
            found = FindPass(facts);
        }
        if (!found) {
            // Only reached when no row exists under the key even after the insert yielded to one.
            throw PgError(PgFailure::Statement, {}, "a pass vanished while it was imported");
        }
        const auto [pass, foundDefinition] = *found;
        // Same definition: nothing is rewritten and no commit is made. A different definition
        // replaces all of the pass's rows.
        if (foundDefinition == definitionSha) {
            return {ImportOutcome::AlreadyThere, pass};
        }
        DeleteRows(pass);
        // identity is false, so the row keeps its sha256 and station.
        UpdatePass(pass, PassValues(store, facts, definitionSha, false));
        PassProgress progress;
        WriteRows(store, pass, progress);
        transaction.Commit();
        return {ImportOutcome::Replaced, pass};
    }

    std::int64_t BeginGrowingPass(const TelemetryStore& store, const PassFacts& facts)
    {
        PgTransaction transaction(db_);
        WriteDefinition(store.Definition, DefinitionSha256(store.Definition));
        // The recording's own placeholder: a row left by a begin whose
        // answer was lost is taken over, empty.
        const auto pass =
            InsertPass(PassValues(store, facts, DefinitionSha256(store.Definition), true), true);
        // Empties any rows a begin whose answer was lost had already written under this id.
        DeleteRows(*pass);
        transaction.Commit();
        return *pass;
    }

    void AppendToGrowingPass(std::int64_t pass, const TelemetryStore& store, const PassFacts& facts,
                             PassProgress& progress, bool unsure)
    {
        PgTransaction transaction(db_);
        // Trims rows a commit with a lost answer may have stored, before the same rows are written
        // again.
        if (unsure) {
            DeleteBeyond(pass, progress);
        }
        UpdatePass(pass, PassValues(store, facts, DefinitionSha256(store.Definition), false));
        // Works on a copy, so the caller's progress moves only once the commit succeeds. If the
        // commit throws, progress still describes what is surely stored.
        PassProgress written = progress;
        WriteRows(store, pass, written);
        transaction.Commit();
        progress = written;
    }

    void DeleteRows(std::int64_t pass)
    {
        // Runs within the caller's transaction: one DELETE per table.
        for (const char* table : kPassTables) {
            PgParams params;
            db_.Execute(std::string("DELETE FROM ") + table + " WHERE pass = " + params.Add(pass),
                        params);
        }
    }

    // The rows beyond `progress`: those a lost commit may have stored.
    void DeleteBeyond(std::int64_t pass, const PassProgress& progress)
    {
        // Each caller's params must have the pass as its first value, because the pass is written
        // here as a literal $1.
        const auto remove = [&](const std::string& table, const std::string& number,
                                const PgParams& params) {
            db_.Execute("DELETE FROM " + table + " WHERE pass = $1 AND " + number, params);
        };
        // Channel rows never confirmed as written are all removed; the condition "true" matches
        // every row of the pass.
        if (!progress.ChannelsWritten) {
            PgParams params;
            params.Add(pass);
            remove("channels", "true", params);
        }
        const auto beyond = [&](const char* table, const char* column, std::int64_t count) {
            PgParams params;
            params.Add(pass);
            remove(table, std::string(column) + " > " + params.Add(count), params);
        };
        // Timestamps, status frames and events are numbered from 1. Anything numbered above the
        // known count goes; for example, progress 4 deletes timestamp rows 5 and up.
        beyond("timestamps", "number", static_cast<std::int64_t>(progress.Timestamps));
        beyond("status_records", "frame", progress.StatusFrames);
        beyond("limit_events", "number", static_cast<std::int64_t>(progress.Events));
        // Builds an array literal such as "{12,0,0,0,0,0,0}" from the per-channel sample counts.
        std::string counts = "{";
        for (const int count : progress.Samples) {
            if (counts.size() > 1) {
                counts += ',';
            }
            counts += std::to_string(count);
        }
        counts += '}';
        PgParams params;
        params.Add(pass);
        // PostgreSQL arrays start at 1, hence channel + 1. With the array above, channel 0 keeps
        // samples 1 to 12 and every other channel loses all its samples.
        remove("samples",
               "sample > (" + params.Add(std::string_view(counts)) + "::integer[])[channel + 1]",
               params);
    }

    // What the store holds beyond `progress`, each table by one statement.
    void WriteRows(const TelemetryStore& store, std::int64_t pass, PassProgress& progress)
    {
        // Channel rows are written only once per pass; later appends skip them.
        if (!progress.ChannelsWritten) {
            WriteChannels(store, pass);
            progress.ChannelsWritten = true;
        }
        // Each writer starts after its own progress and moves that progress to what it wrote.
        WriteTimestamps(store, pass, progress);
        WriteSamples(store, pass, progress);
        WriteStatusRecords(store, pass, progress);
        WriteEvents(store, pass, progress);
    }

    void WriteChannels(const TelemetryStore& store, std::int64_t pass)
    {
        PgRows rows({{"pass", "bigint"},
                     {"channel", "integer"},
                     {"name", "text"},
                     {"unit", "text"},
                     {"red_low", "double precision"},
                     {"yellow_low", "double precision"},
                     {"yellow_high", "double precision"},
                     {"red_high", "double precision"},
                     {"persistence", "integer"}});
        const auto write = [&](int channel, const std::string& name, const std::string& unit,
                               const std::optional<Limits>& limits) {
            // Each row fills all nine columns in order: pass, channel, name, unit, four limits,
            // persistence.
            rows.Integer(pass).Integer(channel).Text(name).Text(unit);
            if (limits) {
                rows.Optional(limits->RedLow)
                    .Optional(limits->YellowLow)
                    .Optional(limits->YellowHigh)
                    .Optional(limits->RedHigh)
                    .Integer(limits->Persistence);
            } else {
                // A channel without limits gets NULL for all four limits and for persistence
                // alike.
                rows.Null().Null().Null().Null().Null();
            }
            rows.EndRow();
        };
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            // Channel names and units are stored as UTF-8, converted from CP1252.
            write(static_cast<int>(c), Cp1252ToUtf8(store.Channels[c].Name),
                  Cp1252ToUtf8(store.Channels[c].Unit), store.Definition.Channels[c].Limit);
        }
        // The EDAC pseudo-channel takes its limits from the definition, not from the store's
        // channels.
        write(kEdacChannel, "EDAC", "", store.Definition.EdacLimit);
        // All of the pass's channel rows go in as a single statement.
        db_.Insert("channels", rows);
    }

    void WriteTimestamps(const TelemetryStore& store, std::int64_t pass, PassProgress& progress)
    {
        PgRows rows({{"pass", "bigint"},
                     {"number", "integer"},
                     {"text", "text"},
                     {"form", "text"},
                     {"utc_ms", "bigint"}});
        // Timestamp index 0 is never written. Rows go from the one after progress up to the last
        // index; for example, with 5 timestamps and progress 2, rows 3 and 4 are written.
        for (std::size_t k = progress.Timestamps + 1; k < store.Timestamps.size(); ++k) {
            const TimestampRef ref{static_cast<std::uint32_t>(k)};
            rows.Integer(pass)
                .Integer(static_cast<std::int64_t>(k))
                .Text(Cp1252ToUtf8(store.Text(ref)))
                .Text(FormKey(store.Timestamps[k].Form))
                .Optional(store.Timestamps[k].InstantMs)
                .EndRow();
        }
        db_.Insert("timestamps", rows);
        // Progress records the last index written, not a count.
        progress.Timestamps = store.Timestamps.size() - 1;
    }

    void WriteSamples(const TelemetryStore& store, std::int64_t pass, PassProgress& progress)
    {
        PgRows rows({{"pass", "bigint"},
                     {"channel", "integer"},
                     {"sample", "integer"},
                     {"record", "integer"},
                     {"timestamp", "integer"},
                     {"utc_ms", "bigint"},
                     {"raw", "integer"},
                     {"value", "double precision"},
                     {"state", "text"}});
        for (std::size_t k = 0; k < kChannelCount; ++k) {
            // Samples are numbered from 1, and the per-channel arrays are indexed by that number.
            // With progress 12 and a count of 15, samples 13 to 15 are written.
            for (int n = progress.Samples[k] + 1; n <= store.SampleCount[k]; ++n) {
                const auto s = static_cast<std::size_t>(n);
                const TimestampRef time = store.ChannelSampleTimestamp[k][s];
                rows.Integer(pass)
                    .Integer(static_cast<std::int64_t>(k))
                    .Integer(n)
                    .Integer(store.SampleRecord[k][s])
                    .Integer(time.Index)
                    .Optional(store.InstantOf(time))
                    .Integer(store.SampleRaw[k][s])
                    .Real(store.SampleTable[k][s])
                    .Optional(StateKey(store.SampleLimit[k][s]))
                    .EndRow();
            }
            // Set per channel even when no new samples were written for it.
            progress.Samples[k] = store.SampleCount[k];
        }
        db_.Insert("samples", rows);
    }

    void WriteStatusRecords(const TelemetryStore& store, std::int64_t pass, PassProgress& progress)
    {
        PgRows rows({{"pass", "bigint"},
                     {"frame", "integer"},
                     {"record", "integer"},
                     {"timestamp", "integer"},
                     {"utc_ms", "bigint"},
                     {"edac", "integer"},
                     {"status1", "integer"},
                     {"status2", "integer"},
                     {"payload", "bytea"},
                     {"state", "text"}});
        // Status frames are numbered from 1. StatusRecord maps each frame to its index in Records.
        for (int n = progress.StatusFrames + 1; n <= store.StatusFrameCount; ++n) {
            const auto s = static_cast<std::size_t>(n);
            const FrameRecord& record =
                store.Records[static_cast<std::size_t>(store.StatusRecord[s])];
            // A negative status byte means absent and is stored as NULL.
            const auto statusByte = [](std::int16_t b) {
                return b < 0 ? std::nullopt : std::optional<std::int64_t>(b);
            };
            rows.Integer(pass)
                .Integer(n)
                .Integer(store.StatusRecord[s])
                .Integer(record.Timestamp.Index)
                .Optional(store.InstantOf(record.Timestamp))
                .Integer(record.Edac)
                .Optional(statusByte(record.Status1))
                .Optional(statusByte(record.Status2))
                .Bytes(std::span<const std::uint8_t>(record.HexBytes.data(), kStatusPayloadBytes))
                .Optional(StateKey(store.EdacLimit[s]))
                .EndRow();
        }
        db_.Insert("status_records", rows);
        progress.StatusFrames = store.StatusFrameCount;
    }

    void WriteEvents(const TelemetryStore& store, std::int64_t pass, PassProgress& progress)
    {
        PgRows rows({{"pass", "bigint"},
                     {"number", "integer"},
                     {"channel", "integer"},
                     {"sample", "integer"},
                     {"timestamp", "integer"},
                     {"utc_ms", "bigint"},
                     {"value", "double precision"},
                     {"state", "text"},
                     {"previous", "text"}});
        // progress.Events is both the loop index and the count written. Each event is numbered
        // index + 1, which matches what DeleteBeyond trims.
        for (; progress.Events < store.LimitEvents.size(); ++progress.Events) {
            const LimitEvent& event = store.LimitEvents[progress.Events];
            rows.Integer(pass)
                .Integer(static_cast<std::int64_t>(progress.Events + 1))
                .Integer(event.Channel)
                .Integer(event.Sample)
                .Integer(event.Timestamp.Index)
                .Optional(store.InstantOf(event.Timestamp))
                .Real(event.Value)
                .Text(LimitStateKey(event.State))
                .Text(LimitStateKey(event.Previous))
                .EndRow();
        }
        db_.Insert("limit_events", rows);
    }

    std::vector<PassRow> ReadPasses(const PassFilter& filter)
    {
        PgParams params;
        const std::string from = params.Add(filter.Range.FromMs);
        const std::string to = params.Add(filter.Range.ToMs);
        // A missing bound or station binds as NULL. The matching condition then holds for every
        // row, so one statement serves every filter.
        const std::string station = params.Add(filter.Station);
        // A pass is included when its times overlap [from, to). For example, with [1000, 2000) a
        // pass from 900 to 1500 is included, but one starting at 2000 is not. A pass without times
        // drops out once a bound is set, and such passes sort after the timed ones.
        const PgResult result = db_.Execute(
            "SELECT id, log, sha256, station, definition, first_utc_ms, last_utc_ms, "
            "record_count, status_frame_count, time_frame_count, sample_count_0, "
            "sample_count_1, sample_count_2, sample_count_3, sample_count_4, sample_count_5, "
            "sample_count_6, yellow_count, red_count, event_count FROM passes WHERE (" +
                from + "::bigint IS NULL OR last_utc_ms >= " + from + ") AND (" + to +
                "::bigint IS NULL OR first_utc_ms < " + to + ") AND (" + station +
                "::text IS NULL OR station = " + station +
                ") ORDER BY first_utc_ms IS NULL, first_utc_ms, id",
            params);
        std::vector<PassRow> rows;
        for (int r = 0; r < result.Rows(); ++r) {
            PassRow row;
            row.Id = result.Integer(r, 0);
            row.Log = result.Text(r, 1);
            row.Sha256 = result.Text(r, 2);
            row.Station = result.Text(r, 3);
            row.Definition = result.Text(r, 4);
            row.FirstMs = result.OptionalInteger(r, 5);
            row.LastMs = result.OptionalInteger(r, 6);
            row.RecordCount = static_cast<int>(result.Integer(r, 7));
            row.StatusFrameCount = static_cast<int>(result.Integer(r, 8));
            row.TimeFrameCount = static_cast<int>(result.Integer(r, 9));
            for (std::size_t c = 0; c < kChannelCount; ++c) {
                // The seven sample counts occupy result columns 10 to 16, in channel order.
                row.SampleCount[c] = static_cast<int>(result.Integer(r, 10 + static_cast<int>(c)));
            }
            row.YellowCount = static_cast<int>(result.Integer(r, 17));
            row.RedCount = static_cast<int>(result.Integer(r, 18));
            row.EventCount = static_cast<int>(result.Integer(r, 19));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The channel's readings as (pass, number, utc_ms, value, state,
    // channel): samples, or the EDAC counts of the status frames.
    static std::string ReadingsOf(int channel, PgParams& params)
    {
        // EDAC readings come from status_records, numbered by frame. The constant channel column
        // lets the join with channels find the EDAC row, and the cast makes value a double as in
        // samples.
        if (channel == kEdacChannel) {
            return "SELECT pass, frame AS number, utc_ms, edac::double precision AS value, "
                   "state, " +
                   params.Add(kEdacChannel) + "::integer AS channel FROM status_records";
        }
        // params is shared with the caller, so placeholders added later in Conditions number after
        // this one.
        return "SELECT pass, sample AS number, utc_ms, value, state, channel FROM samples "
               "WHERE channel = " +
               params.Add(channel);
    }

    // Only the conditions a query has, so the indexes serve them.
    static std::string Conditions(const std::optional<std::int64_t>& pass, const UtcRange& range,
                                  PgParams& params)
    {
        // Each condition starts with AND, so the caller supplies "WHERE true" ahead of it.
        std::string sql;
        if (pass) {
            sql += " AND r.pass = " + params.Add(*pass);
        }
        if (range.FromMs) {
            sql += " AND r.utc_ms >= " + params.Add(*range.FromMs);
        }
        if (range.ToMs) {
            sql += " AND r.utc_ms < " + params.Add(*range.ToMs);
        }
        return sql;
    }

    void ReadSamples(const SampleQuery& query, const std::function<void(const SampleRow&)>& take)
    {
        PgParams params;
        const std::string readings = ReadingsOf(query.Channel, params);
        const std::string sql =
            "SELECT r.utc_ms, r.pass, r.number, r.value, c.unit, r.state FROM (" + readings +
            ") AS r JOIN channels AS c ON c.pass = r.pass AND c.channel = r.channel WHERE true" +
            Conditions(query.Pass, query.Range, params) + " ORDER BY r.pass, r.number";
        // One SampleRow is reused for every row, so take must copy whatever it keeps.
        SampleRow row;
        db_.ForEachRow(sql, params, [&](const PgResult& result) {
            row.UtcMs = result.OptionalInteger(0, 0);
            row.Pass = result.Integer(0, 1);
            row.Sample = static_cast<int>(result.Integer(0, 2));
            row.Value = result.Real(0, 3);
            row.Unit = result.Text(0, 4);
            // A NULL state gives no state; otherwise LimitStateFromKey decodes the stored key.
            row.State = result.IsNull(0, 5) ? std::nullopt : LimitStateFromKey(result.Text(0, 5));
            take(row);
        });
    }

    // The mean is summed exactly (numeric), as SQLite's wider sum nearly
    // is, so both archives give the same mean to the last digit.
    std::vector<TrendRow> ReadTrend(const TrendQuery& query)
    {
        PgParams params;
        const std::string readings = ReadingsOf(query.Channel, params);
        const std::string timed =
            query.By == TrendBucket::Pass ? "p.first_utc_ms IS NOT NULL" : "r.utc_ms IS NOT NULL";
        const PgResult result = db_.Execute(
            "SELECT " + TrendBucketSql(query.By) +
                " AS bucket, count(*), min(r.value), avg(r.value::numeric)::double precision, "
                "max(r.value), "
                "count(*) FILTER (WHERE r.state IN ('yellow_low', 'yellow_high')), "
                "count(*) FILTER (WHERE r.state IN ('red_low', 'red_high')) FROM (" +
                readings + ") AS r JOIN passes AS p ON p.id = r.pass WHERE " + timed +
                Conditions(std::nullopt, query.Range, params) + " GROUP BY " +
                TrendGroupSql(query.By) + " ORDER BY " + TrendGroupSql(query.By),
            params);
        std::vector<TrendRow> rows;
        for (int r = 0; r < result.Rows(); ++r) {
            TrendRow row;
            row.BucketMs = result.Integer(r, 0);
            row.Count = static_cast<int>(result.Integer(r, 1));
            row.Min = result.Real(r, 2);
            row.Mean = result.Real(r, 3);
            row.Max = result.Real(r, 4);
            row.Yellow = static_cast<int>(result.Integer(r, 5));
            row.Red = static_cast<int>(result.Integer(r, 6));
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<EventRow> ReadEvents(const UtcRange& range)
    {
        PgParams params;
        const std::string from = params.Add(range.FromMs);
        const std::string to = params.Add(range.ToMs);
        // The LEFT JOIN keeps events whose timestamp row is missing, and their text becomes empty.
        // Events without a time drop out once either bound is set.
        const PgResult result = db_.Execute(
            "SELECT e.pass, e.channel, c.name, e.sample, e.utc_ms, coalesce(t.text, ''), e.value, "
            "e.state, e.previous FROM limit_events AS e "
            "JOIN channels AS c ON c.pass = e.pass AND c.channel = e.channel "
            "LEFT JOIN timestamps AS t ON t.pass = e.pass AND t.number = e.timestamp WHERE (" +
                from + "::bigint IS NULL OR e.utc_ms >= " + from + ") AND (" + to +
                "::bigint IS NULL OR e.utc_ms < " + to + ") ORDER BY e.pass, e.number",
            params);
        std::vector<EventRow> rows;
        for (int r = 0; r < result.Rows(); ++r) {
            EventRow row;
            row.Pass = result.Integer(r, 0);
            row.Channel = static_cast<int>(result.Integer(r, 1));
            row.Name = result.Text(r, 2);
            row.Sample = static_cast<int>(result.Integer(r, 3));
            row.UtcMs = result.OptionalInteger(r, 4);
            row.Timestamp = result.Text(r, 5);
            row.Value = result.Real(r, 6);
            // A state key that does not decode is read as Green.
            row.State = LimitStateFromKey(result.Text(r, 7)).value_or(LimitState::Green);
            row.Previous = LimitStateFromKey(result.Text(r, 8)).value_or(LimitState::Green);
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // A server keeps its own pages sound; what can go wrong here is a pass
    // whose rows are not as many as its counts.
    std::vector<std::string> CountProblems()
    {
        // Compares, for each pass, the rows stored against its recorded sample, status frame and
        // event counts, in one query.
        const PgResult result = db_.Execute(
            "SELECT id, (SELECT count(*) FROM samples AS s WHERE s.pass = p.id), "
            "sample_count_0 + sample_count_1 + sample_count_2 + sample_count_3 + sample_count_4 + "
            "sample_count_5 + sample_count_6, "
            "(SELECT count(*) FROM status_records AS r WHERE r.pass = p.id), status_frame_count, "
            "(SELECT count(*) FROM limit_events AS e WHERE e.pass = p.id), event_count "
            "FROM passes AS p ORDER BY id");
        std::vector<std::string> problems;
        for (int r = 0; r < result.Rows(); ++r) {
            const auto stored = [&](int column) { return result.Integer(r, column); };
            // Any one mismatch reports the whole line, for example "pass 7: samples 10 of 12,
            // status frames 3 of 3, limit events 0 of 0".
            if (stored(1) != stored(2) || stored(3) != stored(4) || stored(5) != stored(6)) {
                problems.push_back("pass " + result.Text(r, 0) + ": samples " + result.Text(r, 1) +
                                   " of " + result.Text(r, 2) + ", status frames " +
                                   result.Text(r, 3) + " of " + result.Text(r, 4) +
                                   ", limit events " + result.Text(r, 5) + " of " +
                                   result.Text(r, 6));
            }
        }
        return problems;
    }

    // Declared before db_ on purpose: members initialize in declaration order, and StartSession
    // reads this flag.
    bool readOnly_;
    PgConnection db_;
    // True only between a lost connection and the next successful reconnect, or until
    // EnsureConnected stops waiting.
    bool lost_ = false;
    std::set<std::int64_t> unsure_;  // growing passes whose last append may have landed
};

}  // namespace

// A URI holding a password is refused before any connection is tried. A PgError from connecting is
// mapped here, while an ArchiveError from the schema check passes through unchanged.
std::unique_ptr<PassArchive> OpenPostgresArchive(const std::string& uri, bool readOnly)
{
    if (HoldsPassword(uri)) {
        throw ArchiveError(ArchiveProblem::PasswordInLocation, "the URI holds a password");
    }
    try {
        return std::make_unique<PostgresArchive>(uri, readOnly);
    } catch (const PgError& error) {
        throw ArchiveError(ProblemOf(error), error.what());
    }
}

}  // namespace corvane
