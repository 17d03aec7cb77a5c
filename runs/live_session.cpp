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

std::int64_t SecondOf(std::int64_t ms)
{
    return ms >= 0 ? ms / kMsPerSecond : (ms - kMsPerSecond + 1) / kMsPerSecond;
}

}  // namespace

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
    Begin(startMs);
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
        // The index's offsets are this session's recording's.
        index_->Reset();
        decoder_->SetFrameIndex(index_);
    }
    decoder_->Begin();
    counts_ = {};
    lastStampSecond_.reset();
    streamSentTimestamp_ = false;
    lastReportedRecord_ = 0;
    if (!InPlace()) {
        // A recording that cannot be made is reported when the session ends.
        recording_.Open(place_.RecordFolder, startMs);
    }
    store_->LogPath = RecordingPath();
    host_.SessionStarted(RecordingPath());
}

std::uint64_t LiveSession::FrameCount() const { return decoder_->FrameCount(); }

void LiveSession::OnVerdict(void* context, const FrameVerdict& verdict)
{
    auto& session = *static_cast<LiveSession*>(context);
    if (!session.feedingOwnFrame_ && (verdict.Facts & kFactTimestamp) != 0) {
        session.streamSentTimestamp_ = true;
    }
    if (verdict.Record > session.lastReportedRecord_) {
        session.lastReportedRecord_ = verdict.Record;
        session.host_.RecordDecoded(*session.store_, verdict.Record);
    }
}

void LiveSession::Receive(std::span<const std::uint8_t> bytes, std::int64_t arrivalMs)
{
    if (ended_) {
        return;
    }
    counts_.BytesReceived += bytes.size();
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
    recording_.Flush();
}

void LiveSession::FeedSkipped(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) {
        return;
    }
    decoder_->Push(bytes);
    recording_.Write(bytes);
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

void LiveSession::FeedOwnFrame(std::span<const std::uint8_t> frame)
{
    PushOwnFrame(frame);
    recording_.Write(frame);
}

bool LiveSession::StampDue(std::int64_t arrivalMs) const
{
    return !InPlace() && !streamSentTimestamp_ && lastStampSecond_ != SecondOf(arrivalMs);
}

bool LiveSession::FeedReceivedFrame(std::span<const std::uint8_t> frame, std::int64_t arrivalMs)
{
    if (StampDue(arrivalMs)) {
        const std::vector<std::uint8_t> stamp = ArrivalStampFrame(arrivalMs);
        if (!PushOwnFrame(stamp)) {
            return false;
        }
        recording_.Write(stamp);
        lastStampSecond_ = SecondOf(arrivalMs);
        ++counts_.StampsInserted;
    }
    if (decoder_->Push(frame) == PushStatus::TableFull) {
        return false;
    }
    recording_.Write(frame);
    return true;
}

void LiveSession::CommitHeldFrame()
{
    std::vector<std::uint8_t> frame;
    frame.swap(heldFrame_);
    holding_ = false;
    if (!FeedReceivedFrame(frame, heldArrivalMs_)) {
        Rotate(heldArrivalMs_);
        FeedReceivedFrame(frame, heldArrivalMs_);
    }
    // Keeps the buffer's capacity for the next frame.
    frame.clear();
    heldFrame_.swap(frame);
}

void LiveSession::ConnectionLost()
{
    if (ended_) {
        return;
    }
    if (holding_) {
        holding_ = false;
        heldFrame_.clear();
        ++counts_.CutOffByLink;
    }
    if (decoder_->Reader().SkippingFrame()) {
        decoder_->StartConnection();
    } else if (decoder_->Reader().EscapePending()) {
        // Recorded and decoded, so a file run of the recording starts the
        // next connection's bytes with no escape pending either.
        FeedOwnFrame(kEscapeClearingFrame);
    }
}

void LiveSession::Rotate(std::int64_t arrivalMs) { Restart(SessionEnd::Rotation, arrivalMs); }

void LiveSession::Restart(SessionEnd why, std::int64_t startMs)
{
    if (ended_) {
        return;
    }
    if (why == SessionEnd::Replaced) {
        // The old log's last frame is as complete as it will ever be.
        DecodeUnfinishedFrameInPlace();
    }
    End(why);
    Begin(startMs);
}

void LiveSession::DecodeUnfinishedFrameInPlace()
{
    if (!InPlace()) {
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

void LiveSession::End(SessionEnd how)
{
    if (ended_) {
        return;
    }
    if (how != SessionEnd::Rotation && how != SessionEnd::Replaced) {
        DecodeUnfinishedFrameInPlace();
    }
    if (holding_) {
        holding_ = false;
        heldFrame_.clear();
        ++counts_.CutOffByLink;
    }
    LiveSessionResult result;
    result.RecordingPath = RecordingPath();
    result.End = how;
    // A recording that could not be made, or lost bytes, fails to close.
    if (!recording_.Close()) {
        result.FailedPaths.push_back(recording_.Path());
    }
    if (host_.WriteTlm()) {
        // A session writes every file it can: a summary that cannot be
        // written leaves the TLM file to be written all the same.
        std::vector<std::string> failedPaths = WriteEndOfRunFiles(
            *store_, RecordingPath(), host_.CallSign(), false, AfterFailedHeader::WriteTlm);
        result.FailedPaths.insert(result.FailedPaths.end(), failedPaths.begin(), failedPaths.end());
    }
    result.Counts = CountsOf(*decoder_);
    result.Live = counts_;
    result.Live.TooLong = decoder_->TooLongCount();
    allWritten_ = allWritten_ && result.AllWritten();
    ended_ = how != SessionEnd::Rotation && how != SessionEnd::Replaced;
    host_.SessionEnded(*store_, result);
}

}  // namespace corvane
