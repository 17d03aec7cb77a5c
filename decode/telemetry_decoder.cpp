#include "decode/telemetry_decoder.h"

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
    if (observer_ != nullptr) {
        verdict.Offset = reader_.FrameOffset();
        verdict.EscapeAtStart = reader_.EscapeAtFrameStart();
        verdict.Bytes = reader_.Data() + 1;
        observer_(observerContext_, verdict);
    }
}

bool TelemetryDecoder::ProgressAllows() const
{
    return progress_ == nullptr || progress_(progressContext_, reader_.StreamOffset());
}

bool TelemetryDecoder::FrameEnded(bool endOfStream)
{
    FrameVerdict verdict = DecodeFrame(store_, reader_, state_, endOfStream);
    verdict.Length = reader_.FramePos() - 1;
    Observe(verdict);
    return ProgressAllows();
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
        const auto event = reader_.Feed(data, left, consumed);
        data += consumed;
        left -= consumed;
        if (event == KissFrameReader::Event::FrameEnded && !FrameEnded(false)) {
            return PushStatus::Cancelled;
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
        case KissFrameReader::Event::FrameEnded:
            return FrameEnded(true) ? PushStatus::Continue : PushStatus::Cancelled;
        case KissFrameReader::Event::None: break;
    }
    return PushStatus::Continue;
}

}  // namespace corvane
