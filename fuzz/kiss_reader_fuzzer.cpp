// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds the KISS reader the same stream several ways: in one block and in
// blocks of sizes drawn from the input, each on both reader paths (runs of
// ordinary bytes copied 16 at a time, and every byte taken one at a time),
// and through the one-byte-at-a-time model. Every frame (buffer, stale bytes
// included, position, escape state) and the final outcome must agree,
// whatever the block boundaries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "decode/kiss_frame_reader.h"
#include "decode/telemetry_decoder.h"
#include "frame_feed.h"
#include "reference_kiss_reader.h"

namespace {

using corvane::KissFrameReader;
using corvane::testing::ReferenceFrame;
using corvane::testing::ReferenceScan;

// Splits come from a small generator seeded by the input, so the stream
// itself stays free for the fuzzer to shape.
struct SplitSizes {
    std::uint32_t state;
    std::size_t Next()
    {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t r = state >> 24;
        return r < 128 ? 1 + (r & 7) : 1 + (r << 2);  // mostly tiny blocks, some long ones
    }
};

ReferenceFrame Snapshot(const KissFrameReader& reader, bool endOfFile)
{
    ReferenceFrame frame;
    for (int p = 1; p <= corvane::kFrameCapacity; ++p) {
        frame.Buffer[static_cast<std::size_t>(p)] = reader.At(p);
    }
    frame.FramePos = reader.FramePos();
    frame.EndOfFile = endOfFile;
    frame.EscapePending = reader.EscapePending();
    return frame;
}

// A fresh reader for every scan, so stale bytes start as zeros, as in the
// model; the store only takes the telemetry the frames carry.
ReferenceScan ScanInBlocks(const std::uint8_t* data, std::size_t size, SplitSizes* splits,
                           bool wideScan)
{
    static const auto store = std::make_unique<corvane::TelemetryStore>();
    corvane::TelemetryDecoder decoder(*store);
    decoder.Reader().SetWideScan(wideScan);
    ReferenceScan scan;
    scan.Aborted = corvane::testing::FeedInBlocks(
        decoder, {data, size}, [&] { return splits == nullptr ? size : splits->Next(); },
        [&](const KissFrameReader& reader, bool endOfStream) {
            scan.Frames.push_back(Snapshot(reader, endOfStream));
        });
    return scan;
}

bool SameFrame(const ReferenceFrame& a, const ReferenceFrame& b)
{
    return a.Buffer == b.Buffer && a.FramePos == b.FramePos && a.EndOfFile == b.EndOfFile &&
           a.EscapePending == b.EscapePending;
}

bool SameScan(const ReferenceScan& a, const ReferenceScan& b)
{
    if (a.Aborted != b.Aborted || a.Frames.size() != b.Frames.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.Frames.size(); ++i) {
        if (!SameFrame(a.Frames[i], b.Frames[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) {
        return 0;
    }
    SplitSizes splits{
        static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24)};
    const std::uint8_t* stream = data + 4;
    const std::size_t length = size - 4;

    const ReferenceScan model = corvane::testing::ReferenceReadFrames(stream, length);
    for (const bool wideScan : {true, false}) {
        SplitSizes pathSplits = splits;
        if (!SameScan(model, ScanInBlocks(stream, length, nullptr, wideScan))) {
            std::abort();  // the reader disagrees with the model on one block
        }
        if (!SameScan(model, ScanInBlocks(stream, length, &pathSplits, wideScan))) {
            std::abort();  // block boundaries changed the frames
        }
    }
    return 0;
}
