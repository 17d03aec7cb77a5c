// SPDX-License-Identifier: GPL-3.0-or-later
// The pass archive: every decoded pass kept, queried later across passes.
// One small interface that the front ends go through, whatever database
// holds the archive; OpenPassArchive() opens the one a location names.
// Failures throw ArchiveError, whose problem the front ends put in words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/archived_pass.h"
#include "model/channel_table.h"
#include "model/limit_state.h"

namespace corvane {

struct TelemetryStore;

enum class ArchiveProblem {
    CannotOpen,          // no such file or folder, no permission
    NotAnArchive,        // a database (or file) of something else
    NewerSchema,         // written by a newer Corvane
    Busy,                // locked by another program for longer than the busy timeout
    ReadOnly,            // the archive cannot be written
    DiskFull,            // no room left on the disk
    CannotWrite,         // a write to the disk failed: a size limit, a quota, a failing disk
    Unreachable,         // no server answers at the archive's address
    ConnectionLost,      // the server went away (restarted, shut down) during the work
    PasswordInLocation,  // a URI holding a password: passwords come from libpq's own sources
    Failed,              // anything else the database reports
};

class ArchiveError : public std::runtime_error {
public:
    ArchiveError(ArchiveProblem problem, const std::string& detail)
        : std::runtime_error(detail), problem_(problem)
    {
    }
    ArchiveProblem Problem() const { return problem_; }

private:
    ArchiveProblem problem_;
};

// What the archive keeps of a pass besides its tables.
struct PassFacts {
    std::string LogPath;   // absolute
    std::string Sha256;    // of the log's bytes, lower-case hex
    std::string Station;   // the call sign, UTF-8
    bool Complete = true;  // false: the log was truncated
    std::uint64_t SkippedBytes = 0;
    bool SkippedRoomForFrame = false;  // a stretch of skipped bytes had room for a frame
};

// A live pass's digest until its recording is finished: unique to the
// recording. An import of that recording later takes the pass over.
inline std::string PendingDigest(const std::string& logPath) { return "pending " + logPath; }

enum class ImportOutcome {
    Stored,        // a new pass
    AlreadyThere,  // the same log from the same station, decoded alike
    Replaced,      // the same log from the same station, decoded by another definition
};

struct ImportResult {
    ImportOutcome Outcome = ImportOutcome::Stored;
    std::int64_t Pass = 0;
};

// What of a growing pass the archive holds: the store's readings up to
// these counts (timestamps and events by their place in the store).
struct PassProgress {
    std::array<int, kChannelCount> Samples{};
    int StatusFrames = 0;
    std::size_t Timestamps = 0;  // the store's timestamps 1..Timestamps
    std::size_t Events = 0;
    bool ChannelsWritten = false;
};

// Instants in Unix milliseconds, UTC; From inclusive, To exclusive.
struct UtcRange {
    std::optional<std::int64_t> FromMs;
    std::optional<std::int64_t> ToMs;
};

struct PassFilter {
    UtcRange Range;  // passes that overlap it
    std::optional<std::string> Station;
};

struct PassRow {
    std::int64_t Id = 0;
    std::string Log;
    std::string Sha256;
    std::string Station;
    std::string Definition;
    std::optional<std::int64_t> FirstMs;
    std::optional<std::int64_t> LastMs;
    int RecordCount = 0;
    int StatusFrameCount = 0;
    int TimeFrameCount = 0;
    std::array<int, kChannelCount> SampleCount{};
    int YellowCount = 0;
    int RedCount = 0;
    int EventCount = 0;
};

// A channel 0..6, or the EDAC count (kEdacLimitIndex).
struct SampleQuery {
    int Channel = 0;
    std::optional<std::int64_t> Pass;
    UtcRange Range;
};

struct SampleRow {
    std::optional<std::int64_t> UtcMs;  // the sample's own timestamp's instant
    std::int64_t Pass = 0;
    int Sample = 0;
    double Value = 0;
    std::string Unit;  // UTF-8
    std::optional<LimitState> State;
};

enum class TrendBucket { Pass, Day, Week };

struct TrendQuery {
    int Channel = 0;
    TrendBucket By = TrendBucket::Day;
    UtcRange Range;
};

struct TrendRow {
    std::int64_t BucketMs = 0;  // its start: the pass's first instant, a day, a Monday
    int Count = 0;
    double Min = 0;
    double Mean = 0;
    double Max = 0;
    int Yellow = 0;
    int Red = 0;
};

struct EventRow {
    std::int64_t Pass = 0;
    int Channel = 0;
    std::string Name;  // UTF-8
    int Sample = 0;
    std::optional<std::int64_t> UtcMs;
    std::string Timestamp;  // UTF-8
    double Value = 0;
    LimitState State = LimitState::Green;
    LimitState Previous = LimitState::Green;
};

struct ArchiveCheck {
    int SchemaVersion = 0;
    std::vector<std::string> Problems;  // empty when the integrity check says ok
};

class PassArchive {
public:
    virtual ~PassArchive() = default;

    // Stores the run in `store` as one pass, all of it or nothing.
    virtual ImportResult Import(const TelemetryStore& store, const PassFacts& facts) = 0;
    // The imports between these two are committed together: a batch of
    // passes costs one commit, and each is still whole or not there.
    virtual void BeginImports() = 0;
    virtual void CommitImports() = 0;
    // A pass that grows while a live session records it: BeginPass makes
    // it (its Sha256 a placeholder until the recording is finished),
    // AppendToPass writes what the store gained since `progress` in one
    // transaction and moves `progress` on, FinishPass gives it the digest
    // of its finished recording.
    virtual std::int64_t BeginPass(const TelemetryStore& store, const PassFacts& facts) = 0;
    virtual void AppendToPass(std::int64_t pass, const TelemetryStore& store,
                              const PassFacts& facts, PassProgress& progress) = 0;
    virtual void FinishPass(std::int64_t pass, const std::string& sha256) = 0;
    virtual std::vector<PassRow> Passes(const PassFilter& filter) = 0;
    // In pass order, then sample order; rows are handed over one by one so
    // a long query holds no more than one in memory.
    virtual void Samples(const SampleQuery& query,
                         const std::function<void(const SampleRow&)>& take) = 0;
    virtual std::vector<TrendRow> Trend(const TrendQuery& query) = 0;
    virtual std::vector<EventRow> Events(const UtcRange& range) = 0;
    // All the archive keeps of one pass, to be shown again; nullopt when
    // there is no such pass. Passes stored before the archive kept their
    // definitions come with a definition of their channels' names, units
    // and limits, and the built-in lamps.
    virtual std::optional<ArchivedPass> LoadPass(std::int64_t pass) = 0;
    // False when there is no such pass.
    virtual bool Remove(std::int64_t pass) = 0;
    virtual ArchiveCheck Check() = 0;
};

// The archive's location (a database file, or a PostgreSQL connection
// URI: see archive_location.h): CORVANE_ARCHIVE, else
// $XDG_DATA_HOME/corvane/archive.sqlite, else
// ~/.local/share/corvane/archive.sqlite.
std::string ArchiveLocationFromEnvironment();
std::string DefaultArchivePath();

// Opens (and on first use creates, with its folder or its schema) the
// archive at `location`; `readOnly` opens an existing one for queries only.
std::unique_ptr<PassArchive> OpenPassArchive(const std::string& location, bool readOnly = false);

}  // namespace corvane
