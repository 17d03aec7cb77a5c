// SPDX-License-Identifier: GPL-3.0-or-later
// The readings held in view at a record: each channel's latest sample and
// the latest status frame at or before it, with their record and age.
#include <gtest/gtest.h>

#include "runs/held_readings.h"
#include "tests/core/test_support.h"

namespace corvane {
namespace {

using testing::Concat;
using testing::DataFrame;
using testing::StatusFrame;
using testing::TimestampFrame;

TEST(HeldReadingsTest, LatestSampleAndStatusAtOrBeforeTheRecord)
{
    // Records: 1 data channel 1, 2 status, 3 data channel 2, 4 data
    // channel 1; the last two 30 s after the first two.
    testing::ScratchDir dir;
    auto store = testing::NewStore();
    testing::RecordingHost host{/*writeTlm=*/false};
    testing::DecodeBytes(
        *store, host, dir,
        Concat({TimestampFrame("Time 2008-03-28 12:00:00 UTC"), DataFrame(1, 10),
                StatusFrame({.edac = 7}), TimestampFrame("Time 2008-03-28 12:00:30 UTC"),
                DataFrame(2, 20), DataFrame(1, 30)}));
    ASSERT_EQ(store->RecordCount, 4);

    const HeldReadings atThree = HeldReadingsAt(*store, 3);
    EXPECT_FALSE(atThree.Samples[0]);
    ASSERT_TRUE(atThree.Samples[1]);
    EXPECT_EQ(atThree.Samples[1]->Record, 1);
    EXPECT_EQ(atThree.Samples[1]->Value, store->Records[1].Value[1]);
    EXPECT_EQ(atThree.Samples[1]->AgeMs, 30000);
    ASSERT_TRUE(atThree.Samples[2]);
    EXPECT_EQ(atThree.Samples[2]->Record, 3);
    EXPECT_EQ(atThree.Samples[2]->AgeMs, 0);
    ASSERT_TRUE(atThree.Status);
    EXPECT_EQ(atThree.Status->Record, 2);
    EXPECT_EQ(atThree.Status->Edac, 7);
    EXPECT_EQ(atThree.Status->AgeMs, 30000);

    EXPECT_EQ(HeldReadingsAt(*store, 4).Samples[1]->Record, 4);
    const HeldReadings atOne = HeldReadingsAt(*store, 1);
    EXPECT_FALSE(atOne.Status);
    EXPECT_FALSE(atOne.Samples[2]);
    EXPECT_FALSE(HeldReadingsAt(*store, 0).Samples[1]);
}

}  // namespace
}  // namespace corvane
