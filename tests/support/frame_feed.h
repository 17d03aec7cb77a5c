// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds a stream to a decoder in blocks of chosen sizes and hands every
// ended frame to the caller with the reader as the frame left it. Tests of
// the reader and the reader fuzz target use it; the loop that feeds and
// finishes is the decoder's own. Header-only: the fuzz targets include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "decode/telemetry_decoder.h"

namespace corvane::testing {

// `nextBlockSize()` gives each block's size (it may exceed what is left);
// `onFrame(reader, endOfStream)` sees every frame. Returns true when a frame
// was too long and the stream ended there.
template <class NextBlockSize, class OnFrame>
bool FeedInBlocks(TelemetryDecoder& decoder, std::span<const std::uint8_t> stream,
                  NextBlockSize nextBlockSize, OnFrame onFrame)
{
    struct Context {
        TelemetryDecoder& decoder;
        OnFrame& onFrame;
    } context{decoder, onFrame};
    decoder.Begin();
    decoder.SetFrameObserver(
        [](void* c, const FrameVerdict& verdict) {
            auto& ctx = *static_cast<Context*>(c);
            if ((verdict.Facts & kFactTooLong) == 0) {
                ctx.onFrame(ctx.decoder.Reader(), (verdict.Facts & kFactCutOff) != 0);
            }
        },
        &context);
    bool tooLong = false;
    std::size_t offset = 0;
    while (!tooLong && offset < stream.size()) {
        const std::size_t size = std::min<std::size_t>(nextBlockSize(), stream.size() - offset);
        tooLong = decoder.Push(stream.subspan(offset, size)) == PushStatus::TooLong;
        offset += size;
    }
    if (!tooLong) {
        tooLong = decoder.Finish() == PushStatus::TooLong;
    }
    decoder.SetFrameObserver(nullptr, nullptr);
    return tooLong;
}

}  // namespace corvane::testing
