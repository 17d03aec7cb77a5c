// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/live_loop.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "io/byte_source.h"
#include "io/fd_wait.h"

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// 64 KiB per read; the buffer lives inside LiveLoop, which RunLiveFeed allocates on the heap.
constexpr std::size_t kReadBufferSize = 64 * 1024;
constexpr Milliseconds kFirstRetryDelay{1000};
constexpr Milliseconds kLongestRetryDelay{30000};
// The longest single wait: a signal that arrives just before a wait begins
// is seen at the latest this much later.
constexpr Milliseconds kLongestWait{1000};
// A connect attempt is also cut short so it ends by the session's next end.
constexpr Milliseconds kConnectTimeout{5000};
// Longer than any session runs; beyond it a time limit is no limit.
constexpr double kLongestLimitSeconds = 1e9;

// No limit, or one beyond 1e9 s, gives time_point::max so comparisons never fire and no huge
// duration is added; a negative count is raised to 0, making the deadline `from` itself.
Clock::time_point Deadline(Clock::time_point from, std::optional<double> seconds)
{
    if (!seconds || *seconds > kLongestLimitSeconds) {
        return Clock::time_point::max();
    }
    return from + std::chrono::duration_cast<Clock::duration>(
                      std::chrono::duration<double>(std::max(0.0, *seconds)));
}

int WaitMs(Clock::time_point now, Clock::time_point until)
{
    // One ms is added because the cast rounds down: 2.4 ms left waits 3 ms, landing after the
    // deadline rather than just before it; the result is held to 0 to 1000 ms.
    const auto left = std::chrono::duration_cast<Milliseconds>(until - now) + Milliseconds{1};
    return static_cast<int>(std::clamp(left, Milliseconds{0}, kLongestWait).count());
}

class LiveLoop {
public:
    LiveLoop(ByteSource& source, LiveFeed& feed, LiveLoopObserver& host, const LiveOptions& options)
        : source_(source),
          host_(host),
          start_(Clock::now()),
          durationEnd_(Deadline(start_, options.DurationSeconds)),
          idleSeconds_(options.IdleSeconds),
          reconnectAfterSeconds_(source.CanReconnect() ? options.ReconnectAfterSeconds
                                                       : std::nullopt),
          statusInterval_(Interval(options.StatusEverySeconds)),
          nextStatus_(statusInterval_ ? start_ + *statusInterval_ : Clock::time_point::max()),
          lastByte_(start_),
          session_(feed)
    {
    }

    // Each pass reports status, lets the host tick, checks for an end, then does one of connect,
    // drop a silent link, or read once; the source is disconnected however the loop ends.
    LiveFeedResult Run()
    {
        while (!session_.Ended()) {
            ReportStatusIfDue();
            host_.Tick();
            if (const auto end = DueEnd()) {
                session_.End(*end);
                break;
            }
            if (!connected_) {
                TryToConnect();
            } else if (Clock::now() >= SilenceDeadline()) {
                DropSilentLink();
            } else {
                ReadOnce();
            }
        }
        source_.Disconnect();
        return {reached_, unusable_};
    }

private:
    std::optional<SessionEnd> DueEnd() const
    {
        const auto now = Clock::now();
        // When several ends are due together, a stop request wins over the duration, and the
        // duration over idleness.
        if (host_.StopRequested()) {
            return SessionEnd::Stopped;
        }
        if (now >= durationEnd_) {
            return SessionEnd::Duration;
        }
        // Idleness runs from the last byte read, or from the start when none came.
        if (now >= Deadline(lastByte_, idleSeconds_)) {
            return SessionEnd::Idle;
        }
        return std::nullopt;
    }

    Clock::time_point NextEnd() const
    {
        return std::min(durationEnd_, Deadline(lastByte_, idleSeconds_));
    }

    // The next moment the loop has something to do besides reading.
    Clock::time_point NextWake() const
    {
        return std::min({NextEnd(), nextStatus_, SilenceDeadline()});
    }

    // When a connected link has been silent too long.
    Clock::time_point SilenceDeadline() const
    {
        // No silence limit while disconnected, or when the source cannot reconnect, since
        // reconnectAfterSeconds_ is then empty.
        return connected_ ? Deadline(lastOnLink_, reconnectAfterSeconds_)
                          : Clock::time_point::max();
    }

    static std::optional<Clock::duration> Interval(std::optional<double> seconds)
    {
        if (!seconds || *seconds > kLongestLimitSeconds) {
            return std::nullopt;
        }
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*seconds));
    }

    void ReportStatusIfDue()
    {
        const auto now = Clock::now();
        if (now < nextStatus_) {
            return;
        }
        // Reconnecting once a link was ever reached or a retry was scheduled; Connecting only
        // before the first attempt fails.
        host_.StatusDue(connected_             ? LinkState::Connected
                        : reached_ || retried_ ? LinkState::Reconnecting
                                               : LinkState::Connecting);
        // Missed intervals are skipped so a late loop reports once, not in a burst; with no
        // interval nextStatus_ is time_point::max, so this line is never reached.
        while (nextStatus_ <= now) {
            nextStatus_ += *statusInterval_;
        }
    }

    void DropSilentLink()
    {
        source_.DropLink();
        session_.ConnectionLost();
        connected_ = false;
        host_.LinkSilent();
        // The silent link is retried at once, without the back-off delay.
        nextAttempt_ = Clock::now();
    }

    void ReadOnce()
    {
        // The read waits no later than the next end, status report or silence deadline, so each is
        // checked on time.
        const ReadResult result = source_.Read(buffer_, WaitMs(Clock::now(), NextWake()));
        if (result.Change != SourceChange::None) {
            host_.SourceChanged(result.Change);
        }
        switch (result.Status) {
            case ReadStatus::Data:
                lastByte_ = Clock::now();
                lastOnLink_ = lastByte_;
                session_.Receive({buffer_.data(), result.Size}, NowUnixMs());
                host_.BlockDone();
                break;
            case ReadStatus::NoData: break;
            case ReadStatus::Lost:
                session_.ConnectionLost();
                connected_ = false;
                host_.Disconnected(source_.LastError());
                ScheduleRetry();
                break;
            case ReadStatus::Ended: session_.End(SessionEnd::EndOfInput); break;
            case ReadStatus::Replaced:
                // A replaced source resets the idle clock but not lastOnLink_, so the silence
                // deadline still counts from the link's last byte.
                lastByte_ = Clock::now();
                session_.Restart(SessionEnd::Replaced, NowUnixMs());
                break;
        }
    }

    void TryToConnect()
    {
        const auto now = Clock::now();
        if (now < nextAttempt_) {
            // Sleeps until the next attempt or anything due sooner, then returns so the main loop
            // checks ends and status first.
            SleepMs(WaitMs(now, std::min(nextAttempt_, NextWake())));
            return;
        }
        // An attempt ends in time for the session's own end.
        const auto untilEnd = std::chrono::duration_cast<Milliseconds>(NextEnd() - now);
        const int timeout =
            static_cast<int>(std::clamp(untilEnd, Milliseconds{0}, kConnectTimeout).count());
        // A successful connect restarts the silence clock and sets the back-off to 1 s again.
        if (source_.Connect(timeout)) {
            connected_ = true;
            reached_ = true;
            lastOnLink_ = Clock::now();
            retryDelay_ = kFirstRetryDelay;
            host_.Connected();
            return;
        }
        host_.Disconnected(source_.LastError());
        // A source that can never work ends the session rather than retrying.
        if (source_.Unusable()) {
            unusable_ = true;
            session_.End(SessionEnd::Unusable);
            return;
        }
        ScheduleRetry();
    }

    void ScheduleRetry()
    {
        retried_ = true;
        nextAttempt_ = Clock::now() + retryDelay_;
        host_.RetryScheduled(static_cast<int>(retryDelay_.count()));
        // Delays double from 1 s and stop at 30 s: 1, 2, 4, 8, 16, then 30 s for every retry
        // after.
        retryDelay_ = std::min(retryDelay_ * 2, kLongestRetryDelay);
    }

    ByteSource& source_;
    LiveLoopObserver& host_;
    Clock::time_point start_;
    Clock::time_point durationEnd_;
    std::optional<double> idleSeconds_;
    std::optional<double> reconnectAfterSeconds_;
    std::optional<Clock::duration> statusInterval_;
    Clock::time_point nextStatus_;
    Clock::time_point lastByte_;
    Clock::time_point lastOnLink_;  // the last byte, or the connect when none came since
    Clock::time_point nextAttempt_{};
    Milliseconds retryDelay_ = kFirstRetryDelay;
    bool connected_ = false;
    bool reached_ = false;
    bool retried_ = false;
    bool unusable_ = false;
    LiveFeed& session_;
    std::array<std::uint8_t, kReadBufferSize> buffer_{};
};

}  // namespace

std::int64_t NowUnixMs()
{
    return std::chrono::duration_cast<Milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<double> ParseSeconds(std::string_view text)
{
    try {
        std::size_t used = 0;
        const std::string copy(text);
        // The whole text must be consumed, so "2s" is refused; text stod cannot read or that
        // overflows throws and is caught, and NaN, infinities and values at or below 0 are
        // refused.
        const double seconds = std::stod(copy, &used);
        if (used == copy.size() && std::isfinite(seconds) && seconds > 0) {
            return seconds;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

SessionPlace PlaceFor(const ByteSource& source, const LiveOptions& options)
{
    // The session's place takes the recording folder, the source's in-place log, the resync
    // setting and the built-in definition.
    return {options.RecordFolder, source.InPlaceLog(), options.Resync, BuiltInDefinition()};
}

LiveFeedResult RunLiveFeed(ByteSource& source, LiveFeed& feed, LiveLoopObserver& observer,
                           const LiveOptions& options)
{
    // The read buffer is too large for the stack.
    auto loop = std::make_unique<LiveLoop>(source, feed, observer, options);
    return loop->Run();
}

}  // namespace corvane
