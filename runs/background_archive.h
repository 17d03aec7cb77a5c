// SPDX-License-Identifier: GPL-3.0-or-later
// The pass archive written off the front end's thread: decoded logs and
// live parts are handed over as snapshots of the store and written by one
// worker thread, in order, so a slow or locked archive never holds up the
// window. The archive is opened at the first write and again after it
// failed; every outcome is reported through one callback, called on the
// worker thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "archive/pass_archive.h"
#include "decode/resync_framer.h"
#include "runs/decode_run.h"
#include "runs/live_pass_keeper.h"

namespace corvane {

struct TelemetryStore;

struct BackgroundArchiveReport {
    enum class Kind {
        Imported,   // a decoded log: Outcome says how
        LiveKept,   // a live part's records so far
        LiveEnded,  // a live part whole, with its recording's digest
        Failed,     // Failure says why
    };
    Kind What = Kind::Imported;
    std::string Log;
    ImportOutcome Outcome = ImportOutcome::Stored;
    std::optional<ArchiveError> Failure;
};

class BackgroundArchive {
public:
    using Reporter = std::function<void(const BackgroundArchiveReport&)>;
    using Snapshot = std::shared_ptr<const TelemetryStore>;

    BackgroundArchive(std::string location, Reporter reporter);
    // Writes what was handed over, then stops the worker.
    ~BackgroundArchive();
    BackgroundArchive(const BackgroundArchive&) = delete;
    BackgroundArchive& operator=(const BackgroundArchive&) = delete;

    // `callSign` is Windows-1252, as the TLM rows have it.
    void ImportRun(Snapshot store, std::string logPath, std::string callSign, RunResult run);
    void LivePartStarted(std::string recordingPath, std::string callSign);
    // The live part's store as it stands: call after records and now and
    // then. A copy goes to the worker once a second; one not written yet is
    // replaced by a newer one, so a slow archive holds at most one. Called
    // on the front end's thread only, as LivePartStarted().
    void KeepLive(const TelemetryStore& store);
    void LivePartEnded(Snapshot store, FramingCounts framing);
    // Returns when everything handed over so far is written (or failed).
    void WaitIdle();

private:
    void Post(std::function<void()> job);
    void Work();
    // The archive, opened when first needed; nullptr after a failure to
    // open it, which is reported.
    PassArchive* Archive(const std::string& log);
    void Report(BackgroundArchiveReport report);
    void Fail(const std::string& log, const ArchiveError& failure);
    void WriteLatestLive();
    LivePassKeeper* LiveKeeper();

    const std::string location_;
    const Reporter reporter_;
    std::unique_ptr<PassArchive> archive_;
    // The live part under way, and its keeper once the archive is open.
    struct LivePart {
        std::string RecordingPath;
        std::string CallSign;
    };
    std::optional<LivePart> livePart_;
    std::optional<LivePassKeeper> keeper_;
    bool openFailureTold_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    Snapshot latestLive_;
    // The front end's thread's: when a copy of the live part last went.
    static constexpr std::int64_t kLiveEveryMs = 1000;
    std::int64_t lastLiveMs_ = 0;
    bool liveJobQueued_ = false;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace corvane
