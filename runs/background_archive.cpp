// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/background_archive.h"

#include "model/telemetry_store.h"
#include "runs/live_loop.h"
#include "runs/pass_import.h"

namespace corvane {

// worker_ is the last member declared, so the thread starts only after every other member is
// initialised, and it enters Work() at once.
BackgroundArchive::BackgroundArchive(std::string location, Reporter reporter)
    : location_(std::move(location)), reporter_(std::move(reporter)), worker_([this] { Work(); })
{
}

BackgroundArchive::~BackgroundArchive()
{
    {
        const std::lock_guard lock(mutex_);
        // stopping_ is set under the lock so the worker's wait predicate sees it. Work() still
        // runs every queued job before it returns, and join() waits for that.
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void BackgroundArchive::ImportRun(Snapshot store, std::string logPath, std::string callSign,
                                  RunResult run)
{
    // The job runs later on the worker thread. The shared snapshot keeps the store alive until
    // then, whatever the front end does to its own store.
    Post([this, store = std::move(store), logPath = std::move(logPath),
          callSign = std::move(callSign), run = std::move(run)] {
        // A failure to open the archive has already been reported here. This log is then dropped,
        // and the next job tries to open the archive again.
        PassArchive* archive = Archive(logPath);
        if (archive == nullptr) {
            return;
        }
        try {
            // An empty result reports nothing. A result is reported with What left at its default,
            // Imported.
            if (const auto imported = ImportDecodedLog(*archive, *store, logPath, callSign, run)) {
                BackgroundArchiveReport report;
                report.Log = logPath;
                report.Outcome = imported->Outcome;
                Report(report);
            }
        } catch (const ArchiveError& failure) {
            Fail(logPath, failure);
        }
    });
}

void BackgroundArchive::LivePartStarted(std::string recordingPath, std::string callSign)
{
    // This is set on the front end's thread, so KeepLive sends its first copy only once
    // kLiveEveryMs has passed since the part started.
    lastLiveMs_ = NowUnixMs();
    Post([this, recordingPath = std::move(recordingPath), callSign = std::move(callSign)] {
        // Any keeper from an earlier part is dropped first. The flag is reset so that this part's
        // open failure is told once.
        keeper_.reset();
        livePart_ = LivePart{recordingPath, callSign};
        openFailureTold_ = false;
        LiveKeeper();
    });
}

// The keeper of the live part, begun when the archive opens: an archive
// that cannot be opened at the part's start is tried again with each
// snapshot, and its failure told once per part.
LivePassKeeper* BackgroundArchive::LiveKeeper()
{
    // Once a keeper exists it is returned as it is. With no part under way there is nothing to
    // keep.
    if (keeper_ || !livePart_) {
        return keeper_ ? &*keeper_ : nullptr;
    }
    if (!archive_) {
        try {
            archive_ = OpenPassArchive(location_);
        } catch (const ArchiveError& failure) {
            if (!openFailureTold_) {
                openFailureTold_ = true;
                Fail(livePart_->RecordingPath, failure);
            }
            return nullptr;
        }
    }
    // The keeper is built only once the archive is open, and it is told its recording right away.
    keeper_.emplace(*archive_, livePart_->CallSign);
    keeper_->PartStarted(livePart_->RecordingPath);
    return &*keeper_;
}

void BackgroundArchive::KeepLive(const TelemetryStore& store)
{
    const std::int64_t now = NowUnixMs();
    // An empty store sends nothing. With lastLiveMs_ at 5000, a call at 5600 returns here, and a
    // call at 6000 copies the store and sets lastLiveMs_ to 6000.
    if (store.RecordCount == 0 || now - lastLiveMs_ < kLiveEveryMs) {
        return;
    }
    lastLiveMs_ = now;
    auto snapshot = std::make_shared<const TelemetryStore>(store);
    {
        const std::lock_guard lock(mutex_);
        latestLive_ = std::move(snapshot);
        // A queued job that has not yet run takes latestLive_ when it runs, so it will write this
        // newer copy and no second job is needed.
        if (liveJobQueued_) {
            return;
        }
        liveJobQueued_ = true;
        jobs_.emplace_back([this] { WriteLatestLive(); });
    }
    changed_.notify_all();
}

void BackgroundArchive::WriteLatestLive()
{
    Snapshot store;
    {
        const std::lock_guard lock(mutex_);
        // The snapshot is taken and the flag cleared under one lock. A KeepLive call after this
        // point queues a new job rather than losing its copy.
        store = std::move(latestLive_);
        liveJobQueued_ = false;
    }
    LivePassKeeper* keeper = LiveKeeper();
    // With no keeper, either because the archive is not open or no part is under way, the snapshot
    // is dropped.
    if (keeper == nullptr || !store) {
        return;
    }
    keeper->KeepNow(*store);
    if (const auto failure = keeper->TakeFailure()) {
        Fail({}, *failure);
        return;
    }
    BackgroundArchiveReport report;
    report.What = BackgroundArchiveReport::Kind::LiveKept;
    Report(report);
}

void BackgroundArchive::LivePartEnded(Snapshot store, FramingCounts framing)
{
    Post([this, store = std::move(store), framing] {
        // LiveKeeper() runs before livePart_ is cleared, so a part whose archive opened only now
        // still gets its end written.
        LivePassKeeper* keeper = LiveKeeper();
        livePart_.reset();
        if (keeper == nullptr) {
            return;
        }
        keeper->PartEnded(*store, framing);
        if (const auto failure = keeper->TakeFailure()) {
            Fail({}, *failure);
        } else {
            BackgroundArchiveReport report;
            report.What = BackgroundArchiveReport::Kind::LiveEnded;
            Report(report);
        }
        // With both the keeper and livePart_ gone, a live snapshot written after the part's end
        // finds no keeper.
        keeper_.reset();
    });
}

void BackgroundArchive::WaitIdle()
{
    std::unique_lock lock(mutex_);
    // busy_ covers a job already popped but still running, so an empty queue alone does not end
    // the wait.
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void BackgroundArchive::Post(std::function<void()> job)
{
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void BackgroundArchive::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // When woken with jobs left, the loop runs them even while stopping.
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;  // stopping, with everything written
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // The lock is released while the job runs, so the front end can post jobs and hand over
        // snapshots meanwhile.
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

PassArchive* BackgroundArchive::Archive(const std::string& log)
{
    if (!archive_) {
        try {
            // This is tried again on every call while archive_ is null, so each later job retries
            // the open.
            archive_ = OpenPassArchive(location_);
        } catch (const ArchiveError& failure) {
            Fail(log, failure);
        }
    }
    return archive_.get();
}

void BackgroundArchive::Fail(const std::string& log, const ArchiveError& failure)
{
    BackgroundArchiveReport report;
    report.What = BackgroundArchiveReport::Kind::Failed;
    report.Log = log;
    report.Failure = failure;
    Report(report);
}

void BackgroundArchive::Report(BackgroundArchiveReport report)
{
    // With no reporter set, reports are dropped.
    if (reporter_) {
        reporter_(report);
    }
}

}  // namespace corvane
