// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/frame_sharing.h"

#include <algorithm>

#include "decode/frame_verdict.h"
#include "model/telemetry_store.h"
#include "runs/live_loop.h"
#include "runs/sids_spool.h"

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

// At most ten posts a second to one server.
constexpr auto kPostInterval = std::chrono::milliseconds(100);
// A failed post waits this long before the next try, and each further failure doubles the wait up
// to kMaxBackoffSeconds: 1, 2, 4, ... 256, then 300 from there on. An accepted post resets it.
constexpr int kFirstBackoffSeconds = 1;
constexpr int kMaxBackoffSeconds = 300;
// An idle worker looks this often for frames another process spooled.
constexpr auto kIdleLook = std::chrono::seconds(5);
// How often WaitUntilSent checks whether every worker is idle.
constexpr auto kWaitPoll = std::chrono::milliseconds(50);
constexpr std::int64_t kMsPerSecond = 1000;
// Frames handed over and not yet spooled: a source faster than the disk
// cannot grow memory past this; the oldest are dropped and counted.
constexpr std::size_t kInboxLimit = 16384;

}  // namespace

// A frame as the decode hands it over: the worker makes its key and its
// form, so the decode pays for a copy only.
struct FrameSharing::OfferedFrame {
    // The frame's instant, used for both its spool key and its form body.
    std::int64_t InstantMs = 0;
    std::vector<std::uint8_t> Bytes;
};

namespace {

}  // namespace

// One worker per server URL. Hand queues frames in the inbox under the mutex. The thread started
// in the constructor moves them to the spool and posts the spool's oldest frame, pacing posts and
// backing off after failures. share_ holds the counts that Share copies out.
class FrameSharing::Worker {
public:
    // stop_ is declared before poster_, so it is initialised by the time poster_ is given it.
    Worker(const std::string& url, const SharingSettings& settings)
        : url_(url),
          station_(settings.Station),
          spool_(settings.SpoolFolder, url, settings.SpoolLimitBytes),
          poster_(settings.CaFile, stop_)
    {
        share_.Url = url;
        // When the spool cannot be opened no thread starts, Hand ignores every frame and Idle
        // reports true.
        share_.SpoolUsable = spool_.Open();
        if (share_.SpoolUsable) {
            spool_.Lock();
            // The count is read before the thread starts, so Share shows frames already waiting in
            // the spool from the start.
            share_.Waiting = spool_.Waiting();
            spool_.Unlock();
            thread_ = std::thread(&Worker::Run, this);
        }
    }

    // A second Stop, after FrameSharing::Stop, finds the thread joined and only sets stop_ again.
    ~Worker() { Stop(); }

    void Hand(const OfferedFrame& frame)
    {
        if (!share_.SpoolUsable) {
            return;
        }
        const std::lock_guard lock(mutex_);
        // At the limit the oldest queued frame makes room for the new one, so Waiting stays the
        // same and Dropped grows; otherwise Waiting grows by one.
        if (inbox_.size() >= kInboxLimit) {
            inbox_.pop_front();
            ++inboxDropped_;
            ++share_.Dropped;
        } else {
            ++share_.Waiting;
        }
        inbox_.push_back(frame);
        wake_.notify_one();
    }

    bool Idle() const
    {
        const std::lock_guard lock(mutex_);
        // A worker whose spool is unusable counts as idle, so WaitUntilSent does not wait out its
        // limit on it.
        return share_.Waiting == 0 || !share_.SpoolUsable;
    }

    void Stop()
    {
        {
            const std::lock_guard lock(mutex_);
            // Setting stop_ and notifying under the mutex keeps Run from missing the stop between
            // checking its predicate and starting to wait.
            stop_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    ServerShare Share() const
    {
        const std::lock_guard lock(mutex_);
        return share_;
    }

private:
    void Run()
    {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (!inbox_.empty()) {
                SpoolInbox(lock);
                continue;
            }
            // With frames spooled, the next post is due at the later of the backoff's end and
            // kPostInterval after the last post. For example, with no backoff and the last post at
            // t, it is due at t+100 ms. With none spooled, the worker wakes after kIdleLook. A
            // true return means a stop or new frames, so the loop checks again.
            const bool waiting = spoolWaiting_ > 0;
            const auto due = std::max(nextTry_, lastPost_ + kPostInterval);
            const auto until = waiting ? due : Clock::now() + kIdleLook;
            if (wake_.wait_until(lock, until, [&] { return stop_ || !inbox_.empty(); })) {
                continue;
            }
            // Disk and network work runs unlocked, so Hand and Share never wait on them.
            lock.unlock();
            if (waiting) {
                PostFront();
            } else {
                LookAtSpool();
            }
            lock.lock();
        }
        // Frames handed over before the stop wait in the spool for a later run.
        if (!inbox_.empty()) {
            SpoolInbox(lock);
        }
    }

    // Frames handed over go to the spool, the lock released meanwhile so
    // the decode never waits for the disk.
    void SpoolInbox(std::unique_lock<std::mutex>& lock)
    {
        std::deque<OfferedFrame> frames;
        // Swapping takes the whole inbox at once. Frames handed over meanwhile start a fresh inbox
        // for the next pass.
        frames.swap(inbox_);
        lock.unlock();
        spool_.Lock();
        for (const OfferedFrame& frame : frames) {
            spool_.Add({SharedFrameKey(frame.InstantMs, frame.Bytes),
                        SidsFormBody(station_, frame.InstantMs, frame.Bytes)});
        }
        spool_.Unlock();
        lock.lock();
        Settled();
    }

    void LookAtSpool()
    {
        // The idle look: the spool is locked and released, then Settled takes its counts.
        spool_.Lock();
        spool_.Unlock();
        const std::lock_guard lock(mutex_);
        Settled();
    }

    // Called with the mutex held: the counts follow the spool.
    void Settled()
    {
        spoolWaiting_ = spool_.Waiting();
        // Waiting covers frames in the spool and those still in the inbox. Dropped adds the
        // spool's drops to the inbox's.
        share_.Waiting = spoolWaiting_ + inbox_.size();
        share_.Dropped = spool_.Dropped() + inboxDropped_;
    }

    // The oldest waiting frame is posted while the spool is locked, so the
    // window and the command never post the same frame twice.
    void PostFront()
    {
        spool_.Lock();
        const std::optional<SpooledFrame> front = spool_.Front();
        std::optional<PostResult> result;
        // With an empty spool nothing is posted or counted, yet lastPost_ still moves, pacing the
        // next look.
        if (front) {
            result = poster_.Post(url_, front->Body);
            if (result->Outcome == PostOutcome::Accepted) {
                spool_.MarkPosted(front->Key);
            } else if (result->Outcome == PostOutcome::Refused) {
                spool_.MarkRefused(*front, result->Status, result->Text);
            }
        }
        spool_.Unlock();
        lastPost_ = Clock::now();
        const std::lock_guard lock(mutex_);
        // A post that finishes after a stop is not counted.
        if (result && !stop_) {
            Count(*result);
        }
        Settled();
    }

    void Count(const PostResult& result)
    {
        // LastFailure and LastStatus follow every post. A refusal leaves the backoff as it was.
        share_.LastFailure = result.Failure;
        share_.LastStatus = result.Status;
        switch (result.Outcome) {
            case PostOutcome::Accepted:
                ++share_.Posted;
                backoffSeconds_ = 0;
                nextTry_ = {};
                share_.NextTryMs.reset();
                share_.LastText.clear();
                return;
            case PostOutcome::Refused:
                ++share_.Refused;
                share_.LastRefusal = result.Text;
                share_.LastRefusalStatus = result.Status;
                share_.LastText = result.Text;
                return;
            case PostOutcome::Failed: break;
        }
        backoffSeconds_ = backoffSeconds_ == 0 ? kFirstBackoffSeconds
                                               : std::min(2 * backoffSeconds_, kMaxBackoffSeconds);
        nextTry_ = Clock::now() + std::chrono::seconds(backoffSeconds_);
        // The same moment as nextTry_, on the Unix clock in milliseconds for display; nextTry_ is
        // on the steady clock for waiting.
        share_.NextTryMs = NowUnixMs() + backoffSeconds_ * kMsPerSecond;
        share_.LastText = result.Text;
    }

    std::string url_;
    StationIdentity station_;
    std::atomic<bool> stop_ = false;
    SidsSpool spool_;
    SidsPoster poster_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<OfferedFrame> inbox_;
    std::uint64_t inboxDropped_ = 0;
    ServerShare share_;
    std::uint64_t spoolWaiting_ = 0;
    int backoffSeconds_ = 0;
    Clock::time_point nextTry_{};
    Clock::time_point lastPost_{};
    std::thread thread_;
};

FrameSharing::FrameSharing(SharingSettings settings) : settings_(std::move(settings))
{
    InitialisePosting();
    for (const std::string& url : settings_.Servers) {
        workers_.push_back(std::make_unique<Worker>(url, settings_));
    }
}

FrameSharing::~FrameSharing() { Stop(); }

ShareOffer FrameSharing::Offer(const FrameVerdict& verdict, std::optional<std::int64_t> instantMs)
{
    // Frames that IsSharedFrame rejects for this satellite call are never queued or counted.
    if (!IsSharedFrame(verdict, settings_.SatelliteCall)) {
        return ShareOffer::NotShared;
    }
    // A frame without an instant cannot be keyed or formed, so it is only counted.
    if (!instantMs) {
        ++withoutTime_;
        return ShareOffer::WithoutTime;
    }
    // The bytes are copied once here, and push_back copies them again into each worker's inbox.
    const OfferedFrame offered{
        *instantMs, std::vector<std::uint8_t>(verdict.Bytes, verdict.Bytes + verdict.Length)};
    for (const auto& worker : workers_) {
        worker->Hand(offered);
    }
    return ShareOffer::Shared;
}

ShareOffer FrameSharing::Offer(const TelemetryStore& store, const FrameVerdict& verdict)
{
    return Offer(verdict, store.InstantOf(verdict.Timestamp));
}

void FrameSharing::WaitUntilSent(std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    // Polls every kWaitPoll until every worker is idle or the limit passes. It returns the same
    // way in both cases.
    while (Clock::now() < deadline && !std::all_of(workers_.begin(), workers_.end(),
                                                   [](const auto& w) { return w->Idle(); })) {
        std::this_thread::sleep_for(kWaitPoll);
    }
}

void FrameSharing::Stop()
{
    // Each Stop joins its worker's thread, which first spools whatever its inbox still holds.
    for (const auto& worker : workers_) {
        worker->Stop();
    }
}

std::vector<ServerShare> FrameSharing::Servers() const
{
    std::vector<ServerShare> servers;
    for (const auto& worker : workers_) {
        servers.push_back(worker->Share());
    }
    return servers;
}

}  // namespace corvane
