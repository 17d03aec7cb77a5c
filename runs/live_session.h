// SPDX-License-Identifier: GPL-3.0-or-later
// A live session: KISS bytes as they arrive from a TNC, decoded at once into
// the store, recorded, and finished with the TLM and summary files beside
// the recording. Every session has its own decoder, so its frame buffer
// starts as zeros as a file run's does in a fresh process.
//
// The session frames the stream as a KISS receiver does (see
// resync_framer.h): every FEND ends a frame and opens the next, and after
// each connect the bytes up to the first FEND are dropped, so a frame a
// link break cuts off is dropped whole, head and tail. Each frame is
// decoded and then recorded re-escaped from its content between FENDs of
// its own, so a file run of the recording gives exactly the session's
// records whatever stray FENDs and cuts the stream had. A frame too long
// for the buffer is dropped and its wire bytes go to a side file beside
// the recording (corvane-YYYYMMDD-HHMMSS-rejects.kss), never into it. When
// a frame finds a table full, the session rotates: the recording and its
// files are finished and that frame opens a new session with a new
// recording and fresh tables, which starts with the stream's latest
// timestamp frame so its first frames keep the stream's own time.
//
// A session's files appear with its first byte: a source never reached
// leaves none. A recording that cannot be written (a read-only folder, a
// full disk) is reported at once and decoding goes on; every 5 s a new
// recording is tried, and once it takes its first frame the session goes
// on as a new part, as after a full table, and the gap is reported.
//
// While the stream has sent no timestamp frame of its own, the session puts
// an arrival stamp (see arrival_stamp.h) before each frame that arrives in
// a new second; the stamp is recorded and decoded like any frame.
//
// A session over a log that another program is still writing is decoded in
// place: nothing is recorded and no stamp is added (the log is its own
// recording), the files go beside the log. Such a log is framed as a file
// run frames it (a FEND that closes a frame never opens the next, and at the
// end a frame the log leaves unfinished is decoded as such), unless the
// place asks for the live framing. A log split by a full table writes each
// part's files: BASE.csv, then BASE-2.csv ... (the same for .info).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "decode/resync_framer.h"
#include "model/spacecraft_definition.h"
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
    Resumed,     // the recording can be written again: a new session goes on
    Unusable,    // the source can never be read (a device that is no serial port)
};

// Sessions that end this way are followed by a new one.
constexpr bool GoesOn(SessionEnd end)
{
    return end == SessionEnd::Rotation || end == SessionEnd::Replaced || end == SessionEnd::Resumed;
}

// A stretch of the stream that no recording holds, between the moment the
// recording failed and the first frame of the part that took it up again
// (Unix milliseconds, UTC).
struct RecordingGap {
    std::int64_t FromMs = 0;
    std::int64_t ToMs = 0;
    std::string FailedPath;
    std::string ResumedPath;
};

// How a session stands, for a status report: totals since the first part
// began, tables of the part under way.
struct SessionHealth {
    std::uint64_t Bytes = 0;
    std::uint64_t Frames = 0;  // frames received and decoded (arrival stamps not counted)
    int Records = 0;
    std::optional<std::int64_t> LastFrameMs;  // when the newest frame arrived
    std::string RecordingPath;                // empty before the first byte
    bool RecordingFails = false;              // the recording is not being written
};

struct LiveCounts {
    std::uint64_t BytesReceived = 0;
    std::uint64_t Frames = 0;  // frames received and decoded (arrival stamps not counted)
    FramingCounts Framing;     // empty, cut and too-long frames, dropped and skipped bytes
    std::uint64_t StampsInserted = 0;
};

struct LiveSessionResult {
    std::string RecordingPath;
    SessionEnd End = SessionEnd::Stopped;
    // Every file the session could not write: its recording, its side file
    // of too-long frames, TLM or summary.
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

    // A new session has begun with a new recording: at its first byte.
    virtual void SessionStarted(const std::string& /*recordingPath*/) {}
    // Record `record` of the store is decoded.
    virtual void RecordDecoded(const TelemetryStore& /*store*/, int /*record*/) {}
    // The decoder has ended a frame (arrival stamps included), its offset
    // the recording's.
    virtual void FrameDecoded(const TelemetryStore& /*store*/, const FrameVerdict& /*verdict*/) {}
    // The recording at `path` cannot be written: `error` is the operating
    // system's (an errno value). Decoding goes on.
    virtual void RecordingFailed(const std::string& /*path*/, int /*error*/, std::int64_t /*atMs*/)
    {
    }
    // A new part has taken up recording after a gap.
    virtual void RecordingResumed(const RecordingGap& /*gap*/) {}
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

// How often a failed recording is tried again.
inline constexpr std::int64_t kRecordingRetryMs = 5000;

// Where a session's bytes are kept.
struct SessionPlace {
    std::string RecordFolder = ".";  // recordings go here
    // When not empty: the bytes are this log's, decoded in place.
    std::string InPlaceLog;
    // A log decoded in place is framed as the live stream is, not paired
    // as a file run pairs its FENDs.
    bool ResyncInPlace = false;
    // What the session's frames are decoded by.
    SpacecraftDefinition Definition = BuiltInDefinition();
};

// The side file for the too-long frames of the recording at `recordingPath`:
// its name with "-rejects" before ".kss".
std::string RejectsPath(const std::string& recordingPath);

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

    // The recording, or the log decoded in place; empty before the
    // session's first byte.
    std::string RecordingPath() const;
    // The tables the session decodes into.
    const TelemetryStore& Store() const { return *store_; }
    // Frames decoded in this session, arrival stamps included.
    std::uint64_t FrameCount() const;
    // What this session has received so far: frames, and what its framing
    // met besides them.
    LiveCounts Counts() const;
    // Every session so far, this one included, wrote every file it had to.
    bool AllWritten() const { return allWritten_; }
    SessionHealth Health() const;
    // When the newest frame arrived (Unix milliseconds, UTC); nullopt before any.
    std::optional<std::int64_t> LastFrameMs() const { return lastFrameMs_; }

private:
    bool InPlace() const { return !place_.InPlaceLog.empty(); }
    bool Resync() const { return !InPlace() || place_.ResyncInPlace; }
    void Begin(std::int64_t startMs);
    void Rotate(std::int64_t arrivalMs);

    // A part's recording opens with its first byte; `ready` is one already
    // made that holds the part's opening frame.
    void OpenPart(std::int64_t arrivalMs, std::optional<LiveRecording> ready = std::nullopt);
    std::vector<std::uint8_t> OpeningFrame(std::int64_t arrivalMs) const;
    void DecodeOpeningFrame(std::int64_t arrivalMs, bool written);
    void NoteRecordingFailure(std::int64_t atMs);
    void NoteRecordingResumed(std::int64_t arrivalMs);
    void RetryRecording(std::int64_t arrivalMs);
    // False when the frame found a table full.
    bool PushOwnFrame(std::span<const std::uint8_t> frame);
    bool StampDue(std::int64_t arrivalMs) const;
    bool StampIfDue(std::int64_t arrivalMs);
    static void OnVerdict(void* context, const FrameVerdict& verdict);
    static void OnReject(void* context, std::span<const std::uint8_t> bytes);

    // The live framing.
    void ReceiveFramed(std::span<const std::uint8_t> bytes, std::int64_t arrivalMs);
    void CommitFrame(std::span<const std::uint8_t> content, std::int64_t arrivalMs);
    bool FeedFrame(std::span<const std::uint8_t> content, std::int64_t arrivalMs);

    // A log framed in place as a file run frames it.
    void ReceivePaired(std::span<const std::uint8_t> bytes, std::int64_t arrivalMs);
    void FinishStream();
    void FeedSkipped(std::span<const std::uint8_t> bytes);
    bool FeedHeldFrame(std::span<const std::uint8_t> frame);
    void CommitHeldFrame();
    void DropHeldFrame();

    LiveSessionHost& host_;
    SessionPlace place_;
    std::unique_ptr<TelemetryStore> ownStore_;
    TelemetryStore* store_;
    FrameIndex* index_;
    std::unique_ptr<TelemetryDecoder> decoder_;
    LiveRecording recording_;
    std::optional<LiveRecording> rejects_;  // made with the session's first too-long frame
    LiveCounts counts_;
    ResyncFramer framer_;
    std::vector<std::uint8_t> framed_;  // the frame being recorded, re-escaped

    // Paired framing: the frame being received, from its opening FEND, and
    // when that FEND came.
    std::vector<std::uint8_t> heldFrame_;
    bool holding_ = false;
    std::int64_t heldArrivalMs_ = 0;
    std::uint64_t heldCutOff_ = 0;

    std::optional<std::int64_t> lastStampSecond_;
    bool streamSentTimestamp_ = false;
    bool feedingOwnFrame_ = false;
    bool frameWasTimestamp_ = false;
    // The content of the stream's latest timestamp frame: a new part opens with it.
    std::vector<std::uint8_t> latestTimestamp_;

    std::int64_t partStartMs_ = 0;            // names the part's recording
    bool opened_ = false;                     // the part has had its first byte
    int part_ = 1;                            // of a log decoded in place: its files' number
    std::optional<std::int64_t> failedAtMs_;  // the recording fails since then
    std::string failedPath_;                  // the recording that failed
    std::int64_t nextRetryMs_ = 0;
    std::optional<std::int64_t> lastFrameMs_;
    std::uint64_t endedBytes_ = 0;  // of the parts before this one
    std::uint64_t endedFrames_ = 0;
    int lastReportedRecord_ = 0;
    bool allWritten_ = true;
    bool ended_ = false;
};

}  // namespace corvane
