// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/telemetry_decoder.h"

#include "decode/frame_index.h"

namespace corvane {

void TelemetryDecoder::Begin()
{
    store_.ResetRun();
    reader_.Reset();
    state_ = {};
    frames_ = 0;
    tooLongFrames_ = 0;
}

void TelemetryDecoder::Observe(FrameVerdict& verdict)
{
    ++frames_;
    if (index_ == nullptr && observer_ == nullptr) {
        return;
    }
    verdict.Offset = reader_.FrameOffset();
    verdict.EscapeAtStart = reader_.EscapeAtFrameStart();
    verdict.Bytes = reader_.Data() + 1;
    if (index_ != nullptr) {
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
    if (tableFullStops_ && (verdict.Facts & kFactTableFull) != 0) {
        return FrameEnd::TableFull;
    }
    verdict.Length = reader_.FramePos() - 1;
    Observe(verdict);
    return ProgressAllows() ? FrameEnd::Continue : FrameEnd::Cancelled;
}

bool TelemetryDecoder::FrameEndedInStream(void* decoder)
{
    auto& self = *static_cast<TelemetryDecoder*>(decoder);
    self.stoppedBy_ = self.FrameEnded(false);
    return self.stoppedBy_ == FrameEnd::Continue;
}

PushStatus TelemetryDecoder::StatusOf(FrameEnd end)
{
    return end == FrameEnd::TableFull ? PushStatus::TableFull : PushStatus::Cancelled;
}

void TelemetryDecoder::TooLongFrameEnded(bool endOfStream)
{
    ++tooLongFrames_;
    FrameVerdict verdict;
    verdict.Facts = kFactTooLong;
    if (endOfStream) {
        verdict.Facts |= kFactCutOff;
    }
    verdict.Length = kFrameCapacity;
    verdict.Timestamp = state_.CurrentTimestamp;
    Observe(verdict);
}

PushStatus TelemetryDecoder::Push(std::span<const std::uint8_t> bytes)
{
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        std::size_t consumed = 0;
        const auto event = reader_.FeedFrames(data, left, consumed, &FrameEndedInStream, this);
        data += consumed;
        left -= consumed;
        if (event == KissFrameReader::Event::FrameEnded) {
            return StatusOf(stoppedBy_);  // only the sink stops the reader there
        }
        if (event == KissFrameReader::Event::Abort) {
            if (tooLong_ == TooLongFrame::EndsStream) {
                TooLongFrameEnded(false);
                return PushStatus::TooLong;
            }
            TooLongFrameEnded(false);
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
    switch (reader_.Finish()) {
        case KissFrameReader::Event::Abort:
            TooLongFrameEnded(true);
            return tooLong_ == TooLongFrame::EndsStream ? PushStatus::TooLong
                                                        : PushStatus::Continue;
        case KissFrameReader::Event::FrameEnded: {
            const FrameEnd end = FrameEnded(true);
            return end == FrameEnd::Continue ? PushStatus::Continue : StatusOf(end);
        }
        case KissFrameReader::Event::None: break;
    }
    return PushStatus::Continue;
}

}  // namespace corvane
