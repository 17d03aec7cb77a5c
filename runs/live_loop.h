// SPDX-License-Identifier: GPL-3.0-or-later
// The live loop: reads a byte source into live sessions until the session
// is asked to end, reconnecting a lost or unreachable source with growing
// delays (1, 2, 4 ... 30 s), and a link silent for longer than asked at
// once. Runs on the caller's thread; waits in poll(), so an idle session
// costs no CPU.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "io/byte_source.h"
#include "runs/live_session.h"
#include "runs/stale_channels.h"

namespace corvane {

class ByteSource;

struct LiveOptions {
    std::string RecordFolder = ".";
    std::optional<double> DurationSeconds;  // end after this long
    std::optional<double> IdleSeconds;      // end after this long without a byte
    // Drop a link and reach the source again after this long without a byte.
    std::optional<double> ReconnectAfterSeconds;
    std::optional<double> StatusEverySeconds;  // how often the host hears how things stand
    // A followed log is framed as the live stream is, not as a file run.
    bool Resync = false;
    // A channel with no sample for this long is stale.
    double StaleAfterSeconds = kDefaultStaleAfterSeconds;
};

std::int64_t NowUnixMs();

// A number of seconds above 0 ("2", "0.5"), as the front ends take the
// options above; nullopt for anything else.
std::optional<double> ParseSeconds(std::string_view text);

enum class LinkState {
    Connecting,    // the source has not been reached yet
    Connected,     // bytes can arrive
    Reconnecting,  // the source was lost or not reached: a retry is due
};

// What the loop tells its front end about the source.
class LiveLoopObserver {
public:
    virtual ~LiveLoopObserver() = default;

    // Asked between reads; true ends the session as stopped.
    virtual bool StopRequested() const { return false; }
    // The source was reached, or lost or not reached (`reason` says why).
    virtual void Connected() {}
    virtual void Disconnected(std::string_view /*reason*/) {}
    // The next attempt to reach the source comes in `delayMs`.
    virtual void RetryScheduled(int /*delayMs*/) {}
    // A received block is decoded: the moment to show what it brought.
    virtual void BlockDone() {}
    // A followed log was truncated, replaced or deleted.
    virtual void SourceChanged(SourceChange /*change*/) {}
    // No byte came for the reconnect time: the link is dropped and the
    // source reached again.
    virtual void LinkSilent() {}
    // Every StatusEverySeconds.
    virtual void StatusDue(LinkState /*state*/) {}
    // Between reads, at most a second apart: the moment to look at how
    // long things have been quiet.
    virtual void Tick() {}
};

class LiveLoopHost : public LiveSessionHost, public LiveLoopObserver {};

struct LiveFeedResult {
    bool SourceReached = false;
    // The source can never be read: the session ended as unusable.
    bool SourceUnusable = false;
};

// Reads `source` into `feed` until the feed has ended or should end; the
// feed is ended as due.
LiveFeedResult RunLiveFeed(ByteSource& source, LiveFeed& feed, LiveLoopObserver& observer,
                           const LiveOptions& options);

// Where sessions over `source` keep their bytes.
SessionPlace PlaceFor(const ByteSource& source, const LiveOptions& options);

}  // namespace corvane
