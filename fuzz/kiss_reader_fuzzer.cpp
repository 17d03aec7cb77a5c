// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds the KISS reader the same stream several ways: in one block and in
// blocks of sizes drawn from the input, each on both reader paths (runs of
// ordinary bytes copied 16 at a time, and every byte taken one at a time),
// and through the one-byte-at-a-time model. Every frame (buffer, stale bytes
// included, position, escape state) and the final outcome must agree,
// whatever the block boundaries. The live framing (every FEND ends a frame)
// must give the same records, framing counts and bytes read whether the
// stream comes in one piece or cut into blocks of any sizes.
#include <algorithm>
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

// What a decode with the live framing gives: every record's fields and
// hex bytes, and the framing's counts.
struct LiveScan {
    std::vector<corvane::FrameRecord> Records;
    corvane::FramingCounts Counts;
    std::uint64_t Frames = 0;
    std::uint64_t Bytes = 0;
};

LiveScan ScanLive(const std::uint8_t* data, std::size_t size, SplitSizes* splits)
{
    static const auto store = std::make_unique<corvane::TelemetryStore>();
    corvane::TelemetryDecoder decoder(*store);
    decoder.SetFraming(corvane::Framing::Resync);
    decoder.Begin();
    for (std::size_t at = 0; at < size;) {
        const std::size_t block =
            splits == nullptr ? size - at : std::min(size - at, splits->Next());
        decoder.Push({data + at, block});
        at += block;
    }
    decoder.Finish();
    LiveScan scan;
    for (int r = 1; r <= store->RecordCount; ++r) {
        scan.Records.push_back(store->Records[static_cast<std::size_t>(r)]);
    }
    scan.Counts = decoder.FramingCounted();
    scan.Frames = decoder.FrameCount();
    scan.Bytes = decoder.StreamOffset();
    return scan;
}

bool SameRecord(const corvane::FrameRecord& a, const corvane::FrameRecord& b)
{
    return a.Value == b.Value && a.Edac == b.Edac && a.Status1 == b.Status1 &&
           a.Status2 == b.Status2 && a.HexKind == b.HexKind && a.HexBytes == b.HexBytes;
}

bool SameLiveScan(const LiveScan& a, const LiveScan& b)
{
    const auto& x = a.Counts;
    const auto& y = b.Counts;
    return a.Records.size() == b.Records.size() &&
           std::equal(a.Records.begin(), a.Records.end(), b.Records.begin(), SameRecord) &&
           x.EmptyFrames == y.EmptyFrames && x.CutFrames == y.CutFrames &&
           x.TooLongFrames == y.TooLongFrames && x.DroppedBytes == y.DroppedBytes &&
           a.Frames == b.Frames && a.Bytes == b.Bytes;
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
    SplitSizes liveSplits = splits;
    if (!SameLiveScan(ScanLive(stream, length, nullptr), ScanLive(stream, length, &liveSplits))) {
        std::abort();  // block boundaries changed what the live framing decoded
    }
    return 0;
}
