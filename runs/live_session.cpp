// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/live_session.h"

#include <cstring>
#include <utility>

#include "decode/frame_index.h"
#include "decode/telemetry_decoder.h"
#include "model/telemetry_store.h"
#include "runs/arrival_stamp.h"

namespace corvane {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;

// Every position takes at least one byte and an escape two, and one escape
// may be pending from an earlier frame: past this many bytes after its
// opening FEND a frame is sure to need more than 512 positions, so holding
// it back longer would only cost memory.
constexpr std::size_t kSureOverflowBytes = 2 * (kFrameCapacity + 1) + 1;

// A frame that clears an escape an earlier connection left pending: FEND,
// TFEND (taken as ordinary content at position 1, clearing the escape),
// FEND. It writes only positions 1 and 2, which every later frame writes
// again, and no address, so it changes nothing a later frame reads.
constexpr std::uint8_t kEscapeClearingFrame[] = {FEND, TFEND, FEND};

constexpr std::string_view kKssExtension = ".kss";
constexpr std::string_view kRejectsSuffix = "-rejects";

std::int64_t SecondOf(std::int64_t ms)
{
    return ms >= 0 ? ms / kMsPerSecond : (ms - kMsPerSecond + 1) / kMsPerSecond;
}

}  // namespace

std::string RejectsPath(const std::string& recordingPath)
{
    std::string path = recordingPath;
    if (path.ends_with(kKssExtension)) {
        path.resize(path.size() - kKssExtension.size());
    }
    return path + std::string(kRejectsSuffix) + std::string(kKssExtension);
}

LiveSession::LiveSession(LiveSessionHost& host, std::string recordFolder, std::int64_t startMs)
    : LiveSession(host, SessionPlace{std::move(recordFolder), {}}, startMs)
{
}

LiveSession::LiveSession(LiveSessionHost& host, SessionPlace place, std::int64_t startMs,
                         TelemetryStore* store, FrameIndex* index)
    : host_(host),
      place_(std::move(place)),
      ownStore_(store == nullptr ? std::make_unique<TelemetryStore>() : nullptr),
      store_(store == nullptr ? ownStore_.get() : store),
      index_(index)
{
    if (!InPlace()) {
        framer_.SetRejectSink(&LiveSession::OnReject, this);
    }
    Begin(startMs);
}

SessionHealth LiveSession::Health() const
{
    const LiveCounts counts = Counts();
    SessionHealth health;
    health.Bytes = endedBytes_ + counts.BytesReceived;
    health.Frames = endedFrames_ + counts.Frames;
    health.Records = store_->RecordCount;
    health.LastFrameMs = lastFrameMs_;
    health.RecordingPath = RecordingPath();
    health.RecordingFails = failedAtMs_.has_value();
    return health;
}

LiveSession::~LiveSession() = default;

void LiveSession::Begin(std::int64_t startMs)
{
    // A decoder of its own: the frame buffer of a new session starts as zeros.
    decoder_ = std::make_unique<TelemetryDecoder>(*store_);
    decoder_->SetTooLongFrame(TooLongFrame::IsDropped);
    decoder_->SetTableFullStops(true);
    decoder_->SetFrameObserver(&LiveSession::OnVerdict, this);
    if (index_ != nullptr) {
        decoder_->SetFrameIndex(index_);
    }
    decoder_->SetDefinition(place_.Definition);
    decoder_->Begin();
    counts_ = {};
    framer_.ResetCounts();
    heldCutOff_ = 0;
    lastStampSecond_.reset();
    streamSentTimestamp_ = false;
    lastReportedRecord_ = 0;
    partStartMs_ = startMs;
    opened_ = false;
}

std::string LiveSession::RecordingPath() const
{
    if (!opened_) {
        return {};
    }
    return InPlace() ? place_.InPlaceLog : recording_.Path();
}

void LiveSession::OpenPart(std::int64_t arrivalMs, std::optional<LiveRecording> ready)
{
    opened_ = true;
    if (!InPlace()) {
        if (ready) {
            recording_ = std::move(*ready);
        } else {
            recording_.Open(place_.RecordFolder, partStartMs_);
        }
    }
    if (index_ != nullptr) {
        // The index's offsets are this part's recording's; its views start
        // afresh with the part, never before.
        index_->Reset();
    }
    host_.SessionStarted(RecordingPath());
    if (!InPlace()) {
        DecodeOpeningFrame(arrivalMs, ready.has_value());
        recording_.Flush();
        NoteRecordingResumed(arrivalMs);
        NoteRecordingFailure(arrivalMs);
    }
}

// A part whose recording takes its opening frame after a failure, whether a
// retry or a full table opened it, ends the gap.
void LiveSession::NoteRecordingResumed(std::int64_t arrivalMs)
{
    if (!failedAtMs_ || recording_.Failed()) {
        return;
    }
    const RecordingGap gap{*failedAtMs_, arrivalMs, failedPath_, recording_.Path()};
    failedAtMs_.reset();
    host_.RecordingResumed(gap);
}

// A part after the first opens with the stream's latest timestamp frame, or
// without one with the arrival stamp its first frame would get anyway.
std::vector<std::uint8_t> LiveSession::OpeningFrame(std::int64_t arrivalMs) const
{
    if (!latestTimestamp_.empty()) {
        return KissFramed(latestTimestamp_);
    }
    return ArrivalStampFrame(arrivalMs);
}

// `written`: the recording holds the opening frame already.
void LiveSession::DecodeOpeningFrame(std::int64_t arrivalMs, bool written)
{
    if (!latestTimestamp_.empty()) {
        // Decoding a frame never changes the latest timestamp: it is kept
        // after the frame that brought it is decoded.
        KissFrameInto(latestTimestamp_, framed_);
        decoder_->PushFrame(latestTimestamp_, 0, framed_.size());
        if (!written) {
            recording_.Write(framed_);
        }
        return;
    }
    if (written) {
        PushOwnFrame(ArrivalStampFrame(arrivalMs));
        lastStampSecond_ = SecondOf(arrivalMs);
        ++counts_.StampsInserted;
    }
}

// Said once when the recording fails; retries are due from then on.
void LiveSession::NoteRecordingFailure(std::int64_t atMs)
{
    if (failedAtMs_ || !recording_.Failed()) {
        return;
    }
    failedAtMs_ = atMs;
    failedPath_ = recording_.Path();
    nextRetryMs_ = atMs + kRecordingRetryMs;
    host_.RecordingFailed(recording_.Path(), recording_.Error(), atMs);
}

// A new recording that takes its opening frame ends the failing part; one
// that does not is deleted and tried again later.
void LiveSession::RetryRecording(std::int64_t arrivalMs)
{
    if (!failedAtMs_ || arrivalMs < nextRetryMs_) {
        return;
    }
    LiveRecording next;
    if (next.Open(place_.RecordFolder, arrivalMs)) {
        next.Write(OpeningFrame(arrivalMs));
        next.Flush();
    }
    if (next.Failed()) {
        next.Discard();
        nextRetryMs_ = arrivalMs + kRecordingRetryMs;
        return;
    }
    End(SessionEnd::Resumed);
    Begin(arrivalMs);
    OpenPart(arrivalMs, std::move(next));
}

std::uint64_t LiveSession::FrameCount() const { return decoder_->FrameCount(); }

void LiveSession::OnVerdict(void* context, const FrameVerdict& verdict)
{
    auto& session = *static_cast<LiveSession*>(context);
    if (!session.feedingOwnFrame_ && (verdict.Facts & kFactTimestamp) != 0) {
        session.streamSentTimestamp_ = true;
        session.frameWasTimestamp_ = true;
    }
    session.host_.FrameDecoded(*session.store_, verdict);
    if (verdict.Record > session.lastReportedRecord_) {
        session.lastReportedRecord_ = verdict.Record;
        session.host_.RecordDecoded(*session.store_, verdict.Record);
    }
}

void LiveSession::OnReject(void* context, std::span<const std::uint8_t> bytes)
{
    auto& session = *static_cast<LiveSession*>(context);
    if (!session.rejects_) {
        session.rejects_.emplace();
        session.rejects_->OpenAt(RejectsPath(session.recording_.Path()));
    }
    session.rejects_->Write(bytes);
}

void LiveSession::Receive(std::span<const std::uint8_t> bytes, std::int64_t arrivalMs)
{
    if (ended_ || bytes.empty()) {
        return;
    }
    RetryRecording(arrivalMs);
    if (!opened_) {
        OpenPart(arrivalMs);
    }
    counts_.BytesReceived += bytes.size();
    if (Resync()) {
        ReceiveFramed(bytes, arrivalMs);
    } else {
        ReceivePaired(bytes, arrivalMs);
    }
    recording_.Flush();
    NoteRecordingFailure(arrivalMs);
    if (rejects_) {
        rejects_->Flush();
    }
}

// A timestamp in a frame the session makes itself says nothing about
// whether the stream sends its own.
bool LiveSession::PushOwnFrame(std::span<const std::uint8_t> frame)
{
    feedingOwnFrame_ = true;
    const PushStatus status = decoder_->Push(frame);
    feedingOwnFrame_ = false;
    return status != PushStatus::TableFull;
}

bool LiveSession::StampDue(std::int64_t arrivalMs) const
{
    return !InPlace() && !streamSentTimestamp_ && lastStampSecond_ != SecondOf(arrivalMs);
}

// False when the stamp found a table full.
bool LiveSession::StampIfDue(std::int64_t arrivalMs)
{
    if (!StampDue(arrivalMs)) {
        return true;
    }
    const std::vector<std::uint8_t> stamp = ArrivalStampFrame(arrivalMs);
    if (!PushOwnFrame(stamp)) {
        return false;
    }
    recording_.Write(stamp);
    lastStampSecond_ = SecondOf(arrivalMs);
    ++counts_.StampsInserted;
    return true;
}

void LiveSession::ReceiveFramed(std::span<const std::uint8_t> bytes, std::int64_t arrivalMs)
{
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        std::size_t consumed = 0;
        const ResyncFramer::Event event = framer_.Feed(data, left, consumed);
        data += consumed;
        left -= consumed;
        if (event == ResyncFramer::Event::Frame) {
            CommitFrame(framer_.Content(), arrivalMs);
        }
    }
}

void LiveSession::CommitFrame(std::span<const std::uint8_t> content, std::int64_t arrivalMs)
{
    frameWasTimestamp_ = false;
    if (!FeedFrame(content, arrivalMs)) {
        Rotate(arrivalMs);
        frameWasTimestamp_ = false;
        FeedFrame(content, arrivalMs);
    }
    if (frameWasTimestamp_ && !InPlace()) {
        latestTimestamp_.assign(content.begin(), content.end());
    }
    ++counts_.Frames;
    lastFrameMs_ = arrivalMs;
}

// False when the frame (or its stamp) found a table full.
bool LiveSession::FeedFrame(std::span<const std::uint8_t> content, std::int64_t arrivalMs)
{
    if (!StampIfDue(arrivalMs)) {
        return false;
    }
    if (InPlace()) {
        // The log is the recording: offsets are the log's own.
        return decoder_->PushFrame(content, framer_.FrameOffset(), framer_.StreamOffset()) !=
               PushStatus::TableFull;
    }
    KissFrameInto(content, framed_);
    const std::uint64_t offset = recording_.Size();
    if (decoder_->PushFrame(content, offset, offset + framed_.size()) == PushStatus::TableFull) {
        return false;
    }
    recording_.Write(framed_);
    return true;
}

void LiveSession::ReceivePaired(std::span<const std::uint8_t> bytes, std::int64_t arrivalMs)
{
    const std::uint8_t* p = bytes.data();
    const std::uint8_t* const end = p + bytes.size();
    while (p != end) {
        const auto* fend = static_cast<const std::uint8_t*>(
            std::memchr(p, FEND, static_cast<std::size_t>(end - p)));
        const std::uint8_t* const afterFend = fend != nullptr ? fend + 1 : end;
        if (holding_) {
            heldFrame_.insert(heldFrame_.end(), p, afterFend);
            p = afterFend;
            if (fend != nullptr || heldFrame_.size() > kSureOverflowBytes) {
                CommitHeldFrame();
            }
        } else if (decoder_->Reader().SkippingFrame()) {
            // The rest of a frame too long for the buffer, through its closing FEND.
            FeedSkipped({p, afterFend});
            p = afterFend;
        } else {
            // Bytes between frames, then the FEND that opens the next one.
            FeedSkipped({p, fend != nullptr ? fend : end});
            p = afterFend;
            if (fend != nullptr) {
                holding_ = true;
                heldFrame_.assign(1, FEND);
                heldArrivalMs_ = arrivalMs;
            }
        }
    }
}

void LiveSession::FeedSkipped(std::span<const std::uint8_t> bytes)
{
    if (!bytes.empty()) {
        decoder_->Push(bytes);
    }
}

bool LiveSession::FeedHeldFrame(std::span<const std::uint8_t> frame)
{
    return decoder_->Push(frame) != PushStatus::TableFull;
}

void LiveSession::CommitHeldFrame()
{
    std::vector<std::uint8_t> frame;
    frame.swap(heldFrame_);
    holding_ = false;
    if (!FeedHeldFrame(frame)) {
        Rotate(heldArrivalMs_);
        FeedHeldFrame(frame);
    }
    lastFrameMs_ = heldArrivalMs_;
    // Keeps the buffer's capacity for the next frame.
    frame.clear();
    heldFrame_.swap(frame);
}

void LiveSession::DropHeldFrame()
{
    if (holding_) {
        holding_ = false;
        heldFrame_.clear();
        ++heldCutOff_;
    }
}

void LiveSession::ConnectionLost()
{
    if (ended_) {
        return;
    }
    if (Resync()) {
        framer_.StartConnection();
        return;
    }
    DropHeldFrame();
    if (decoder_->Reader().SkippingFrame()) {
        decoder_->StartConnection();
    } else if (decoder_->Reader().EscapePending()) {
        PushOwnFrame(kEscapeClearingFrame);
    }
}

void LiveSession::Rotate(std::int64_t arrivalMs)
{
    Restart(SessionEnd::Rotation, arrivalMs);
    // The frame in hand is the new part's first.
    OpenPart(arrivalMs);
}

void LiveSession::Restart(SessionEnd why, std::int64_t startMs)
{
    if (ended_) {
        return;
    }
    if (why == SessionEnd::Replaced) {
        // The old log's last frame is as complete as it will ever be; the
        // new log is a stream of its own from its first byte, its files
        // the log's own again.
        FinishStream();
        End(why);
        framer_ = {};
        part_ = 1;
        Begin(startMs);
        return;
    }
    End(why);
    ++part_;
    // A part after a full table or a failed recording goes on with the
    // same stream, so its limits go on from where they stood.
    const auto limits = decoder_->State().Limits;
    Begin(startMs);
    decoder_->ContinueLimits(limits);
}

// The stream has ended: a frame it left open is dropped by the live
// framing, or decoded as cut off in a log framed as a file run frames it.
void LiveSession::FinishStream()
{
    if (Resync()) {
        framer_.StartConnection();  // a live framing drops it
        return;
    }
    if (holding_) {
        holding_ = false;
        if (decoder_->Push(heldFrame_) == PushStatus::TableFull) {
            return;
        }
        heldFrame_.clear();
    }
    decoder_->Finish();
}

LiveCounts LiveSession::Counts() const
{
    LiveCounts counts = counts_;
    if (Resync()) {
        counts.Framing = framer_.Counts();
        return counts;
    }
    counts.Framing = decoder_->FramingCounted();
    counts.Framing.CutFrames += heldCutOff_;
    counts.Frames = decoder_->FrameCount() - counts.Framing.TooLongFrames;
    return counts;
}

void LiveSession::End(SessionEnd how)
{
    if (ended_) {
        return;
    }
    const bool final = !GoesOn(how);
    if (final) {
        FinishStream();
    }
    DropHeldFrame();
    LiveSessionResult result;
    result.RecordingPath = RecordingPath();
    result.End = how;
    // A recording that could not be made, or lost bytes, fails to close.
    if (opened_ && !recording_.Close()) {
        result.FailedPaths.push_back(recording_.Path());
    }
    if (rejects_ && !rejects_->Close()) {
        result.FailedPaths.push_back(rejects_->Path());
    }
    rejects_.reset();
    if (opened_ && host_.WriteTlm()) {
        // A session writes every file it can: a summary that cannot be
        // written leaves the TLM file to be written all the same.
        const EndOfRunFiles files =
            WriteEndOfRunFiles(*store_, RecordingPath(), host_.CallSign(), false,
                               AfterFailedHeader::WriteTlm, InPlace() ? part_ : 1);
        result.FailedPaths.insert(result.FailedPaths.end(), files.FailedPaths.begin(),
                                  files.FailedPaths.end());
    }
    result.Counts = CountsOf(*decoder_);
    result.Live = Counts();
    endedBytes_ += result.Live.BytesReceived;
    endedFrames_ += result.Live.Frames;
    allWritten_ = allWritten_ && result.AllWritten();
    ended_ = final;
    host_.SessionEnded(*store_, result);
}

}  // namespace corvane
