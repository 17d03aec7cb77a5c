// SPDX-License-Identifier: GPL-3.0-or-later
// The live loop: reads a byte source into live sessions until the session
// is asked to end, reconnecting a lost or unreachable source with growing
// delays (1, 2, 4 ... 30 s). Runs on the caller's thread; waits in poll(),
// so an idle session costs no CPU.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runs/live_session.h"

namespace corvane {

class ByteSource;

struct LiveOptions {
    std::string RecordFolder = ".";
    std::optional<double> DurationSeconds;  // end after this long
    std::optional<double> IdleSeconds;      // end after this long without a byte
    // A followed log is framed as the live stream is, not as a file run.
    bool Resync = false;
};

std::int64_t NowUnixMs();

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
};

class LiveLoopHost : public LiveSessionHost, public LiveLoopObserver {};

struct LiveRunResult {
    bool SourceReached = false;
    bool AllWritten = true;  // every session wrote every file it had to
};

// Runs sessions of its own until one ends as asked.
LiveRunResult RunLive(ByteSource& source, LiveLoopHost& host, const LiveOptions& options);

// Reads `source` into `feed` until the feed has ended or should end; the
// feed is ended as due. True when the source was reached.
bool RunLiveFeed(ByteSource& source, LiveFeed& feed, LiveLoopObserver& observer,
                 const LiveOptions& options);

// Where sessions over `source` keep their bytes.
SessionPlace PlaceFor(const ByteSource& source, const LiveOptions& options);

}  // namespace corvane
