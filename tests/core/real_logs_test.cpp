// SPDX-License-Identifier: GPL-3.0-or-later
// Receive logs from real ground stations: escapes, noise, cut-off ends,
// timestamp frames without 0xF0, and one file that is not KISS at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/core/test_support.h"
#include "tests/support/frame_feed.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Each case names a log under CORVANE_REAL_LOGS and gives the frame count, time frame count and
// outcome expected from it.
struct RealLogCase {
    const char* file;
    int frames;  // collected frames: one window yield each
    int timeFrames;
    RunOutcome outcome;
};

// Gives gtest the file name to print for a failing case, in place of the struct's raw bytes.
void PrintTo(const RealLogCase& c, std::ostream* out) { *out << c.file; }

class RealLogTest : public ::testing::TestWithParam<RealLogCase> {};

TEST_P(RealLogTest, DecodesAsTheReaderModelSays)
{
    const fs::path path = fs::path(CORVANE_REAL_LOGS) / GetParam().file;
    // Logs that are not present skip the test instead of failing it.
    if (!fs::exists(path)) {
        GTEST_SKIP() << "real logs not present: " << path;
    }
    auto store = testing::NewStore();
    testing::RecordingHost host{/*writeTlm=*/false};
    const RunResult result = DecodeLogFile(testing::DecoderFor(*store), host, path.string());

    EXPECT_EQ(result.Outcome, GetParam().outcome);
    EXPECT_EQ(host.events, GetParam().frames);
    EXPECT_EQ(store->TimeFrameCount, GetParam().timeFrames);
    // None of these logs may yield status frames, records or samples on any channel; they only
    // produce frames and time frames.
    EXPECT_EQ(store->StatusFrameCount, 0);
    EXPECT_EQ(store->RecordCount, 0);
    for (const auto count : store->SampleCount) {
        EXPECT_EQ(count, 0);
    }
    // The host is refreshed once, and only when the run completes. Only a NoKissFile run changes
    // the address, to "no kiss file"; every other run leaves one empty address.
    EXPECT_EQ(host.refreshes, GetParam().outcome == RunOutcome::Complete ? 1 : 0);
    if (GetParam().outcome == RunOutcome::NoKissFile) {
        EXPECT_EQ(host.address, "no kiss file");
    } else {
        EXPECT_EQ(host.addressHistory, std::vector<std::string>{""});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Logs, RealLogTest,
    ::testing::Values(
        RealLogCase{"fs3-pacsat-2018-03-25.kss", 4261, 0, RunOutcome::Complete},
        RealLogCase{"fs3-pacsat-2018-06-12-cut-off-end.kss", 570, 0, RunOutcome::Complete},
        RealLogCase{"csim-2018-12-11-timestamped.kss", 1422, 711, RunOutcome::Complete},
        RealLogCase{"csim-2019-01-31-timestamped-noisy.kss", 116, 58, RunOutcome::Complete},
        RealLogCase{"qb50-se01-2017-05-21-unshifted-calls.kss", 138, 0, RunOutcome::Complete},
        RealLogCase{"csim-satnogs-concatenated-not-kiss.kss", 9, 0, RunOutcome::NoKissFile}),
    [](const auto& info) { return testing::TestNameOfLog(info.param.file); });

TEST(RealLogSplitTest, ReaderGivesTheSameFramesForAnyBlockSize)
{
    const fs::path path = fs::path(CORVANE_REAL_LOGS) / "fs3-pacsat-2018-06-12-cut-off-end.kss";
    if (!fs::exists(path)) {
        GTEST_SKIP() << "real logs not present: " << path;
    }
    const std::string text = testing::ReadFileText(path.string());
    const testing::Bytes stream(text.begin(), text.end());

    // Frames as (FramePos, content) for the whole stream in one block, then in
    // small odd blocks that split escapes and frames everywhere.
    auto frames = [&](std::size_t blockSize) {
        std::vector<testing::Bytes> seen;
        const auto store = testing::NewStore();
        TelemetryDecoder decoder(*store);
        testing::FeedInBlocks(
            decoder, stream, [&] { return blockSize; },
            [&](const KissFrameReader& reader, bool) {
                // Each frame starts with FramePos as two bytes, low byte first, followed by the
                // bytes from At(1) to At(FramePos - 1). Frames of different length or content
                // therefore compare unequal.
                testing::Bytes frame{static_cast<std::uint8_t>(reader.FramePos() & 0xFF),
                                     static_cast<std::uint8_t>(reader.FramePos() >> 8)};
                for (int p = 1; p < reader.FramePos(); ++p) {
                    frame.push_back(reader.At(p));
                }
                seen.push_back(std::move(frame));
            });
        return seen;
    };
    const auto whole = frames(stream.size());
    EXPECT_EQ(whole.size(), 570u);
    // Small odd block sizes split escapes and frames at many points. Each split must give exactly
    // the 570 frames of the single-block read.
    for (const std::size_t blockSize : {1u, 2u, 3u, 7u, 64u, 4099u}) {
        EXPECT_EQ(frames(blockSize), whole) << "blocks of " << blockSize;
    }
}

}  // namespace
}  // namespace corvane
