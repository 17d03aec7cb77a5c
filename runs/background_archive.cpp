// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/background_archive.h"

#include <chrono>

#include "model/telemetry_store.h"
#include "runs/pass_import.h"

namespace corvane {
namespace {

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

BackgroundArchive::BackgroundArchive(std::string location, Reporter reporter)
    : location_(std::move(location)), reporter_(std::move(reporter)), worker_([this] { Work(); })
{
}

BackgroundArchive::~BackgroundArchive()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void BackgroundArchive::ImportRun(Snapshot store, std::string logPath, std::string callSign,
                                  RunResult run)
{
    Post([this, store = std::move(store), logPath = std::move(logPath),
          callSign = std::move(callSign), run = std::move(run)] {
        PassArchive* archive = Archive(logPath);
        if (archive == nullptr) {
            return;
        }
        try {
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
    Post([this, recordingPath = std::move(recordingPath), callSign = std::move(callSign)] {
        keeper_.reset();
        if (PassArchive* archive = Archive(recordingPath)) {
            keeper_.emplace(*archive, callSign);
            keeper_->PartStarted(recordingPath);
        }
    });
}

void BackgroundArchive::KeepLive(Snapshot store)
{
    {
        const std::lock_guard lock(mutex_);
        latestLive_ = std::move(store);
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
        store = std::move(latestLive_);
        liveJobQueued_ = false;
    }
    if (!keeper_ || !store) {
        return;
    }
    // The front end hands snapshots over at its own pace.
    keeper_->Keep(*store, NowMs());
    if (const auto failure = keeper_->TakeFailure()) {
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
        if (!keeper_) {
            return;
        }
        keeper_->PartEnded(*store, framing);
        if (const auto failure = keeper_->TakeFailure()) {
            Fail({}, *failure);
        } else {
            BackgroundArchiveReport report;
            report.What = BackgroundArchiveReport::Kind::LiveKept;
            Report(report);
        }
        keeper_.reset();
    });
}

void BackgroundArchive::WaitIdle()
{
    std::unique_lock lock(mutex_);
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
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;  // stopping, with everything written
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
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
    if (reporter_) {
        reporter_(report);
    }
}

}  // namespace corvane
