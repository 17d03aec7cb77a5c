// SPDX-License-Identifier: GPL-3.0-or-later
// Faults the fuzz targets found, each as the smallest log that showed it.
#include <gtest/gtest.h>

#include "decode/kiss_frame_reader.h"
#include "run_checks.h"

namespace corvane::testing {
namespace {

// A timestamp frame cut off by the end of the log has its terminator
// position unwritten: a 0xF0 left there by an earlier frame was taken for
// the protocol byte, and the text after it had length -1.
TEST(FuzzRegression, TimestampCutOffOnAStaleF0)
{
    const Bytes log = Concat({RawFrame({0x01, 0x02, 0xF0, 0x04}), {FEND, 0x09, 0x07}});
    ScratchDir dir;
    RecordingHost host;
    const auto store = NewStore();
    const RunResult result = DecodeBytes(*store, host, dir, log);
    EXPECT_EQ(result.Outcome, RunOutcome::Complete);
    EXPECT_EQ(store->TimeFrameCount, 1);
    EXPECT_EQ(testing::ReaderOf(*store).FramePos(), 3);
    ExpectCleanRun(result, host, *store, dir, log);
}

}  // namespace
}  // namespace corvane::testing
