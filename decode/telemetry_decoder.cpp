// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/telemetry_decoder.h"

#include "decode/frame_index.h"

namespace corvane {

void TelemetryDecoder::Begin()
{
    // ResetRun comes first so that WriteDefinition fills the emptied tables with this definition's
    // names and units. The reader, framer and decode state then start outside any frame, with no
    // timestamp.
    store_.ResetRun();
    WriteDefinition();
    reader_.Reset();
    framer_ = {};
    state_ = {};
    frames_ = 0;
    tooLongFrames_ = 0;
}

void TelemetryDecoder::WriteDefinition()
{
    store_.Definition = definition_;
    // The same index c reads definition_.Channels, so every channel slot of the store takes its
    // name and unit from the matching definition channel.
    for (std::size_t c = 0; c < store_.Channels.size(); ++c) {
        store_.Channels[c] = {definition_.Channels[c].Name, definition_.Channels[c].Unit};
    }
}

TelemetryDecoder::FramePlace TelemetryDecoder::ReaderPlace() const
{
    // Data() + 1 skips the first byte of the reader's buffer, so Bytes points at the command byte
    // that FramePlace describes.
    return {reader_.FrameOffset(), reader_.EscapeAtFrameStart(), reader_.Data() + 1};
}

void TelemetryDecoder::Observe(FrameVerdict& verdict, const FramePlace& place)
{
    ++frames_;
    // Frames are counted even with no index and no observer; the verdict's place is only filled in
    // when something will see it.
    if (index_ == nullptr && observer_ == nullptr) {
        return;
    }
    verdict.Offset = place.Offset;
    verdict.EscapeAtStart = place.EscapeAtStart;
    verdict.Bytes = place.Bytes;
    if (index_ != nullptr) {
        // The index gets the verdict before the observer does, so an observer can rely on the
        // index already holding this frame.
        index_->Append(verdict);
    }
    if (observer_ != nullptr) {
        observer_(observerContext_, verdict);
    }
}

bool TelemetryDecoder::ProgressAllows() const
{
    return progress_ == nullptr || progress_(progressContext_, reader_.StreamOffset());
}

TelemetryDecoder::FrameEnd TelemetryDecoder::FrameEnded(bool endOfStream)
{
    FrameVerdict verdict = DecodeFrame(store_, reader_, state_, endOfStream);
    // A table-full frame returns before it gets a length and before it is counted, indexed or
    // observed, so the caller can decode it again from its opening FEND into emptied tables.
    if (tableFullStops_ && (verdict.Facts & kFactTableFull) != 0) {
        return FrameEnd::TableFull;
    }
    verdict.Length = reader_.FramePos() - 1;
    Observe(verdict, ReaderPlace());
    // Progress is asked only after the frame has been counted and observed, so a cancelled decode
    // has still reported the frame that ended last.
    return ProgressAllows() ? FrameEnd::Continue : FrameEnd::Cancelled;
}

bool TelemetryDecoder::FrameEndedInStream(void* decoder)
{
    auto& self = *static_cast<TelemetryDecoder*>(decoder);
    // The reader only learns true or false from this sink, so the reason it stopped is kept in
    // stoppedBy_ for Push to turn into a status.
    self.stoppedBy_ = self.FrameEnded(false);
    return self.stoppedBy_ == FrameEnd::Continue;
}

PushStatus TelemetryDecoder::StatusOf(FrameEnd end)
{
    // Called only for an end that is not Continue, so anything but TableFull means Cancelled.
    return end == FrameEnd::TableFull ? PushStatus::TableFull : PushStatus::Cancelled;
}

void TelemetryDecoder::TooLongFrameEnded(bool endOfStream, const FramePlace& place)
{
    ++tooLongFrames_;
    FrameVerdict verdict;
    verdict.Facts = kFactTooLong;
    if (endOfStream) {
        verdict.Facts |= kFactCutOff;
    }
    // The content of a too-long frame is never decoded, so it reports the full capacity as its
    // length and the timestamp carried in state_.
    verdict.Length = kFrameCapacity;
    verdict.Timestamp = state_.CurrentTimestamp;
    Observe(verdict, place);
}

PushStatus TelemetryDecoder::PushFrame(std::span<const std::uint8_t> content, std::uint64_t offset,
                                       std::uint64_t endOffset)
{
    reader_.LoadFrame(content, offset, endOffset);
    // A frame handed in whole was not cut off by the stream's end, so endOfStream is false.
    const FrameEnd end = FrameEnded(false);
    return end == FrameEnd::Continue ? PushStatus::Continue : StatusOf(end);
}

PushStatus TelemetryDecoder::PushResync(std::span<const std::uint8_t> bytes)
{
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    // Each Feed consumes part of the block and may report a frame or an overflow; any status other
    // than Continue returns at once, and the remaining bytes stay unconsumed.
    while (left > 0) {
        std::size_t consumed = 0;
        const auto event = framer_.Feed(data, left, consumed);
        data += consumed;
        left -= consumed;
        if (event == ResyncFramer::Event::Frame) {
            const PushStatus status =
                PushFrame(framer_.Content(), framer_.FrameOffset(), framer_.StreamOffset());
            if (status != PushStatus::Continue) {
                return status;
            }
        } else if (event == ResyncFramer::Event::TooLong) {
            // A dropped too-long frame is still counted and observed, and it gives the progress
            // callback a chance to cancel.
            TooLongFrameEnded(false, {framer_.FrameOffset(), false, framer_.Positions() + 1});
            if (!ProgressAllows()) {
                return PushStatus::Cancelled;
            }
        }
    }
    return PushStatus::Continue;
}

PushStatus TelemetryDecoder::Push(std::span<const std::uint8_t> bytes)
{
    if (framing_ == Framing::Resync) {
        return PushResync(bytes);
    }
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        std::size_t consumed = 0;
        // FrameEndedInStream runs for each frame that ends inside the block; if it returns false,
        // the reader stops and reports FrameEnded.
        const auto event = reader_.FeedFrames(data, left, consumed, &FrameEndedInStream, this);
        data += consumed;
        left -= consumed;
        if (event == KissFrameReader::Event::FrameEnded) {
            return StatusOf(stoppedBy_);  // only the sink stops the reader there
        }
        if (event == KissFrameReader::Event::Abort) {
            // Under EndsStream the overflowing frame is reported and Push stops with TooLong.
            // Otherwise the frame is discarded and the reader goes on to the next frame.
            if (tooLong_ == TooLongFrame::EndsStream) {
                TooLongFrameEnded(false, ReaderPlace());
                return PushStatus::TooLong;
            }
            TooLongFrameEnded(false, ReaderPlace());
            reader_.DiscardFrame();
            if (!ProgressAllows()) {
                return PushStatus::Cancelled;
            }
        }
    }
    return PushStatus::Continue;
}

PushStatus TelemetryDecoder::Finish()
{
    if (framing_ == Framing::Resync) {
        // Resync framing does not decode a frame that is still open at the end; resetting the
        // framer drops it.
        framer_.StartConnection();
        return PushStatus::Continue;
    }
    switch (reader_.Finish()) {
        case KissFrameReader::Event::Abort:
            // Passing true marks the overflowing frame with kFactCutOff as well as kFactTooLong.
            TooLongFrameEnded(true, ReaderPlace());
            return tooLong_ == TooLongFrame::EndsStream ? PushStatus::TooLong
                                                        : PushStatus::Continue;
        case KissFrameReader::Event::FrameEnded: {
            // Passing true lets DecodeFrame treat this last frame as cut off by the end of the
            // stream.
            const FrameEnd end = FrameEnded(true);
            return end == FrameEnd::Continue ? PushStatus::Continue : StatusOf(end);
        }
        case KissFrameReader::Event::None: break;
    }
    return PushStatus::Continue;
}

void TelemetryDecoder::StartConnection()
{
    if (framing_ == Framing::Resync) {
        framer_.StartConnection();
    } else {
        reader_.StartConnection();
    }
}

std::uint64_t TelemetryDecoder::StreamOffset() const
{
    return framing_ == Framing::Resync ? framer_.StreamOffset() : reader_.StreamOffset();
}

FramingCounts TelemetryDecoder::FramingCounted() const
{
    if (framing_ == Framing::Resync) {
        return framer_.Counts();
    }
    // With paired framing the decoder keeps the too-long count itself, and the reader keeps the
    // skipped-byte counts.
    FramingCounts counts;
    counts.TooLongFrames = tooLongFrames_;
    counts.SkippedBytes = reader_.SkippedBytes();
    counts.SkippedRoomForFrame = reader_.SkippedRoomForFrame();
    return counts;
}

}  // namespace corvane
