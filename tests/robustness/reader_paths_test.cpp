// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's two paths (runs of ordinary bytes copied 16 at a time, and
// every byte taken one at a time) against the one-byte-at-a-time model, on
// long streams weighted towards the bytes the reader looks at and fed in
// blocks of every size, so that special bytes, block ends and the 512th
// position fall at every place of a 16-byte lane.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "decode/kiss_frame_reader.h"
#include "decode/telemetry_decoder.h"
#include "reference_kiss_reader.h"
#include "run_checks.h"
#include "tests/support/frame_feed.h"

namespace corvane::testing {
namespace {

// The same seeds every time, so a failure reproduces.
class SeededBytes {
public:
    explicit SeededBytes(std::uint32_t seed) : state_(seed) {}
    std::uint32_t Next()
    {
        state_ = state_ * 1103515245u + 12345u;
        return state_ >> 16;
    }

private:
    std::uint32_t state_;
};

// Frames of every length up to past the buffer, the bytes mostly ordinary
// with the four special ones sprinkled in: runs long enough for the wide
// path, escapes pending across runs and frames, the odd overlong frame.
Bytes LongFrameSoup(std::uint32_t seed)
{
    static constexpr std::uint8_t kSpecial[] = {FEND, FESC, TFEND, TFESC};
    SeededBytes random(seed);
    Bytes stream;
    const int frames = 1 + static_cast<int>(random.Next() % 12);
    for (int f = 0; f < frames; ++f) {
        stream.push_back(FEND);
        const std::uint32_t length = random.Next() % 530;
        const std::uint32_t specialOneIn = 4 + random.Next() % 60;
        for (std::uint32_t k = 0; k < length; ++k) {
            const std::uint32_t r = random.Next();
            stream.push_back(r % specialOneIn == 0 ? kSpecial[(r >> 8) % 4]
                                                   : static_cast<std::uint8_t>(r >> 4));
        }
        if (random.Next() % 8 != 0) {
            stream.push_back(FEND);
        }
    }
    return stream;
}

ReferenceFrame Snapshot(const KissFrameReader& reader, bool endOfStream)
{
    ReferenceFrame frame;
    for (int p = 1; p <= kFrameCapacity; ++p) {
        frame.Buffer[static_cast<std::size_t>(p)] = reader.At(p);
    }
    frame.FramePos = reader.FramePos();
    frame.EndOfFile = endOfStream;
    frame.EscapePending = reader.EscapePending();
    return frame;
}

// A fresh decoder, so stale bytes start as zeros as in the model.
ReferenceScan Scan(const Bytes& stream, bool wideScan, std::size_t blockSize)
{
    const auto store = NewStore();
    TelemetryDecoder decoder(*store);
    decoder.Reader().SetWideScan(wideScan);
    ReferenceScan scan;
    scan.Aborted = FeedInBlocks(
        decoder, stream, [&] { return blockSize; },
        [&](const KissFrameReader& reader, bool endOfStream) {
            scan.Frames.push_back(Snapshot(reader, endOfStream));
        });
    return scan;
}

void ExpectSameScan(const ReferenceScan& model, const ReferenceScan& scan)
{
    ASSERT_EQ(scan.Aborted, model.Aborted);
    ASSERT_EQ(scan.Frames.size(), model.Frames.size());
    for (std::size_t i = 0; i < model.Frames.size(); ++i) {
        const ReferenceFrame& want = model.Frames[i];
        const ReferenceFrame& got = scan.Frames[i];
        ASSERT_EQ(got.FramePos, want.FramePos) << "frame " << i;
        ASSERT_EQ(got.EndOfFile, want.EndOfFile) << "frame " << i;
        ASSERT_EQ(got.EscapePending, want.EscapePending) << "frame " << i;
        ASSERT_TRUE(got.Buffer == want.Buffer) << "frame " << i << ": buffers differ";
    }
}

class ReaderPathTest : public ::testing::TestWithParam<bool> {};

TEST_P(ReaderPathTest, GivesTheModelsFramesForAnyBlockSize)
{
    static constexpr std::size_t kBlockSizes[] = {1, 7, 15, 16, 17, 33, 512, 513, 1 << 20};
    for (std::uint32_t seed = 0; seed < 60; ++seed) {
        const Bytes stream = LongFrameSoup(seed);
        const ReferenceScan model = ReferenceReadFrames(stream.data(), stream.size());
        for (const std::size_t blockSize : kBlockSizes) {
            ASSERT_NO_FATAL_FAILURE(ExpectSameScan(model, Scan(stream, GetParam(), blockSize)))
                << "seed " << seed << ", blocks of " << blockSize;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ReaderPathTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Wide" : "OneByteAtATime");
});

// Where the machine has no wide path, asking for it leaves the portable one.
TEST(ReaderPaths, WideScanOnlyWhereTheMachineHasIt)
{
    KissFrameReader reader;
    EXPECT_EQ(reader.WideScan(), kWideOrdinaryRunAvailable);
    reader.SetWideScan(true);
    EXPECT_EQ(reader.WideScan(), kWideOrdinaryRunAvailable);
    reader.SetWideScan(false);
    EXPECT_FALSE(reader.WideScan());
}

}  // namespace
}  // namespace corvane::testing
