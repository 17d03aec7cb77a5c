// SPDX-License-Identifier: GPL-3.0-or-later
// A live session: KISS bytes as they arrive from a TNC, decoded at once into
// the store, recorded byte for byte, and finished with the TLM and summary
// files beside the recording. Every session has its own decoder, so its
// frame buffer starts as zeros as a file run's does in a fresh process.
//
// The session holds back the bytes of a frame until its closing FEND: a
// frame left unfinished when the connection drops or the session ends is
// counted as cut off by the link and neither decoded nor recorded. A frame
// too long for the buffer is dropped and counted; decoding goes on at the
// next FEND. When a frame finds a table full, the session rotates: the
// recording and its files are finished and that frame opens a new session
// with a new recording and fresh tables.
//
// While the stream has sent no timestamp frame of its own, the session puts
// an arrival stamp (see arrival_stamp.h) before each frame that arrives in
// a new second; the stamp is recorded and decoded like any frame, so a file
// run of the recording gives exactly the session's records.
//
// A session over a log that another program is still writing is decoded in
// place: nothing is recorded and no stamp is added (the log is its own
// recording), the files go beside the log, and at the end a frame the log
// leaves unfinished is decoded as a file run decodes it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runs/decode_run.h"
#include "runs/live_recording.h"

namespace corvane {

struct TelemetryStore;
class TelemetryDecoder;
class FrameIndex;
struct FrameVerdict;

// Why a session ended; every one of them is a clean end.
enum class SessionEnd {
    Duration,    // the time asked for has passed
    Idle,        // no byte arrived for the idle time asked for
    EndOfInput,  // the source has no more bytes (standard input)
    Stopped,     // the operator stopped it (a signal, a button)
    Rotation,    // a table was full: a new session goes on
    Replaced,    // the followed log shrank or was replaced: a new session goes on
};

struct LiveCounts {
    std::uint64_t BytesReceived = 0;
    std::uint64_t CutOffByLink = 0;  // unfinished frames dropped at a disconnect or the end
    std::uint64_t TooLong = 0;       // frames dropped for needing more than 512 positions
    std::uint64_t StampsInserted = 0;
};

struct LiveSessionResult {
    std::string RecordingPath;
    SessionEnd End = SessionEnd::Stopped;
    // Every file the session could not write: its recording, TLM or summary.
    std::vector<std::string> FailedPaths;
    RunCounts Counts;
    LiveCounts Live;

    bool AllWritten() const { return FailedPaths.empty(); }
};

// What a live session needs from its front end. The reports come from
// inside the decoding of a received block: they must not process window or
// event-loop events.
class LiveSessionHost {
public:
    virtual ~LiveSessionHost() = default;

    // "Write TLM File": read when a session ends or rotates.
    virtual bool WriteTlm() const = 0;
    virtual std::string CallSign() const = 0;

    // A new session has begun with a new recording.
    virtual void SessionStarted(const std::string& /*recordingPath*/) {}
    // Record `record` of the store is decoded.
    virtual void RecordDecoded(const TelemetryStore& /*store*/, int /*record*/) {}
    // A session has ended; the store still holds its tables.
    virtual void SessionEnded(const TelemetryStore& /*store*/, const LiveSessionResult& /*result*/)
    {
    }
};

// What the live loop feeds: a live session, or a front end that hands the
// bytes on to a session on its own thread.
class LiveFeed {
public:
    virtual ~LiveFeed() = default;

    // Bytes received at `arrivalMs` (Unix milliseconds, UTC).
    virtual void Receive(std::span<const std::uint8_t> bytes, std::int64_t arrivalMs) = 0;
    // The connection dropped (or a new one begins): an unfinished frame is
    // dropped and the next bytes start afresh, outside any frame.
    virtual void ConnectionLost() = 0;
    // The source starts over: this session ends as `why`, a new one begins.
    virtual void Restart(SessionEnd why, std::int64_t startMs) = 0;
    // Ends the session: the recording is closed and the files written.
    virtual void End(SessionEnd how) = 0;
    virtual bool Ended() const = 0;
};

// Where a session's bytes are kept.
struct SessionPlace {
    std::string RecordFolder = ".";  // recordings go here
    // When not empty: the bytes are this log's, decoded in place.
    std::string InPlaceLog;
};

class LiveSession final : public LiveFeed {
public:
    // Recordings go to `recordFolder`; the first session starts at `startMs`
    // (Unix milliseconds, UTC).
    LiveSession(LiveSessionHost& host, std::string recordFolder, std::int64_t startMs);
    // Decodes into `store` when given (a window's tables), else into its own.
    // With `index`, every frame of the session is appended to it, and every
    // new session (a rotation, a replaced log) starts it afresh.
    LiveSession(LiveSessionHost& host, SessionPlace place, std::int64_t startMs,
                TelemetryStore* store = nullptr, FrameIndex* index = nullptr);
    ~LiveSession() override;
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    void Receive(std::span<const std::uint8_t> bytes, std::int64_t arrivalMs) override;
    void ConnectionLost() override;
    void Restart(SessionEnd why, std::int64_t startMs) override;
    void End(SessionEnd how) override;
    bool Ended() const override { return ended_; }

    // The recording, or the log decoded in place.
    const std::string& RecordingPath() const
    {
        return InPlace() ? place_.InPlaceLog : recording_.Path();
    }
    // Frames decoded in this session, arrival stamps included.
    std::uint64_t FrameCount() const;
    // Every session so far, this one included, wrote every file it had to.
    bool AllWritten() const { return allWritten_; }

private:
    bool InPlace() const { return !place_.InPlaceLog.empty(); }
    void Begin(std::int64_t startMs);
    void DecodeUnfinishedFrameInPlace();
    void Rotate(std::int64_t arrivalMs);
    void FeedSkipped(std::span<const std::uint8_t> bytes);
    // False when the frame found a table full.
    bool PushOwnFrame(std::span<const std::uint8_t> frame);
    void FeedOwnFrame(std::span<const std::uint8_t> frame);
    bool FeedReceivedFrame(std::span<const std::uint8_t> frame, std::int64_t arrivalMs);
    void CommitHeldFrame();
    bool StampDue(std::int64_t arrivalMs) const;
    static void OnVerdict(void* context, const FrameVerdict& verdict);

    LiveSessionHost& host_;
    SessionPlace place_;
    std::unique_ptr<TelemetryStore> ownStore_;
    TelemetryStore* store_;
    FrameIndex* index_;
    std::unique_ptr<TelemetryDecoder> decoder_;
    LiveRecording recording_;
    LiveCounts counts_;

    // The frame being received, from its opening FEND, and when that FEND came.
    std::vector<std::uint8_t> heldFrame_;
    bool holding_ = false;
    std::int64_t heldArrivalMs_ = 0;

    std::optional<std::int64_t> lastStampSecond_;
    bool streamSentTimestamp_ = false;
    bool feedingOwnFrame_ = false;
    int lastReportedRecord_ = 0;
    bool allWritten_ = true;
    bool ended_ = false;
};

}  // namespace corvane
