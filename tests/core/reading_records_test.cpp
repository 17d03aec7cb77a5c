// SPDX-License-Identifier: GPL-3.0-or-later
// From a reading to its record: a channel's n-th sample and the n-th status
// frame, the readings a frame cut off at the log's end hid in the last
// record, and the record of a limit event.
#include <gtest/gtest.h>

#include "model/reading_records.h"
#include "tests/core/test_support.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::DataFrame;
using testing::StatusFrame;

// Records: 1 channel 1, 2 status, 3 channel 2, 4 channel 1, 5 status and
// then, cut off at the log's end, channel 2 again, which takes over the
// hex line of record 5.
std::unique_ptr<TelemetryStore> DecodedPass()
{
    testing::ScratchDir dir;
    auto store = testing::NewStore();
    testing::RecordingHost host{/*writeTlm=*/false};
    testing::DecodeBytes(
        *store, host, dir,
        Concat({DataFrame(1, 10), StatusFrame({.edac = 7}), DataFrame(2, 20), DataFrame(1, 30),
                StatusFrame({.edac = 9}), Bytes{0xC0, 0x00, 0x02, 0x40}}));
    return store;
}

struct ReadingCase {
    const char* name;
    int channel;  // kEdacLimitIndex: the status frames
    int n;
    int record;
};

class ReadingRecordsTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadingRecordsTest, FindsTheRecordOfTheReading)
{
    static const std::unique_ptr<TelemetryStore> store = DecodedPass();
    ASSERT_EQ(store->RecordCount, 5);
    const ReadingCase& reading = GetParam();
    const int found = reading.channel == kEdacLimitIndex
                          ? RecordOfStatusFrame(*store, reading.n)
                          : RecordOfSample(*store, reading.channel, reading.n);
    EXPECT_EQ(found, reading.record);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ReadingRecordsTest,
    ::testing::Values(ReadingCase{"FirstSample", 1, 1, 1}, ReadingCase{"SecondSample", 1, 2, 4},
                      ReadingCase{"OtherChannel", 2, 1, 3},
                      ReadingCase{"CutOffSampleInTheLastRecord", 2, 2, 5},
                      ReadingCase{"FirstStatusFrame", kEdacLimitIndex, 1, 2},
                      ReadingCase{"StatusFrameHiddenByTheCutOffFrame", kEdacLimitIndex, 2, 5},
                      ReadingCase{"NoSuchSample", 1, 3, 0}, ReadingCase{"SampleZero", 1, 0, 0},
                      ReadingCase{"ChannelWithoutSamples", 0, 1, 0},
                      ReadingCase{"NoSuchStatusFrame", kEdacLimitIndex, 3, 0}),
    [](const ::testing::TestParamInfo<ReadingCase>& info) { return info.param.name; });

TEST(LimitEventRecordTest, LeadsToTheRecordOfItsReading)
{
    testing::ScratchDir dir;
    auto store = testing::NewStore();
    SpacecraftDefinition definition = BuiltInDefinition();
    definition.Channels[3].Poly = {0, 1};
    definition.Channels[3].Limit.emplace().YellowHigh = 100.0;
    definition.EdacLimit.emplace().RedHigh = 100.0;
    testing::DecoderFor(*store).SetDefinition(definition);
    testing::RecordingHost host{/*writeTlm=*/false};
    testing::DecodeBytes(*store, host, dir,
                         Concat({DataFrame(3, 0), StatusFrame({.edac = 500}), DataFrame(3, 200)}));
    ASSERT_EQ(store->LimitEvents.size(), 2U);
    EXPECT_EQ(RecordOfLimitEvent(*store, store->LimitEvents[0]), 2);
    EXPECT_EQ(RecordOfLimitEvent(*store, store->LimitEvents[1]), 3);
}

}  // namespace
}  // namespace corvane
