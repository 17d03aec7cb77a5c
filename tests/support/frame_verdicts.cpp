// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/frame_verdicts.h"

namespace corvane::testing {
namespace {

// Collector is the observer's context; it lives on the stack of DecodeVerdicts, and the observer
// is cleared there before returning, so the decoder never keeps a pointer to it.
struct Collector {
    TelemetryDecoder& decoder;
    std::vector<SeenVerdict> seen;

    static void OnFrame(void* context, const FrameVerdict& verdict)
    {
        auto& collector = *static_cast<Collector*>(context);
        SeenVerdict copy{verdict, {}, {}};
        // A verdict's Length can exceed what the frame buffer holds, so only the stored bytes are
        // copied.
        const int stored = std::min(verdict.Length, kFrameCapacity);
        copy.Content.assign(verdict.Bytes, verdict.Bytes + stored);
        copy.Verdict.Bytes = nullptr;
        copy.Timestamp = collector.decoder.Store().Text(verdict.Timestamp);
        collector.seen.push_back(std::move(copy));
    }
};

}  // namespace

std::vector<SeenVerdict> DecodeVerdicts(TelemetryDecoder& decoder, const Bytes& log,
                                        TooLongFrame tooLong)
{
    Collector collector{decoder, {}};
    decoder.SetFrameObserver(&Collector::OnFrame, &collector);
    decoder.SetTooLongFrame(tooLong);
    decoder.Begin();
    // A too-long frame ends the stream, so Finish is skipped.
    if (decoder.Push(log) != PushStatus::TooLong) {
        decoder.Finish();
    }
    decoder.SetFrameObserver(nullptr, nullptr);
    // The decoder is shared from run to run, so the default is put back for the next caller.
    decoder.SetTooLongFrame(TooLongFrame::EndsStream);
    return std::move(collector.seen);
}

}  // namespace corvane::testing
