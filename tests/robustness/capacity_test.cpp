// SPDX-License-Identifier: GPL-3.0-or-later
// Logs bigger than the 32767-entry tables: the frame that would need entry
// 32768 is neither stored nor counted, the run still scans to the end,
// writes its files and reports "log truncated".
#include <gtest/gtest.h>

#include "run_checks.h"

namespace corvane::testing {
namespace {

constexpr std::size_t kFull = kTableCapacity;

struct CapacityCase {
    const char* name;
    Bytes log;
    RunOutcome outcome;
    int records;
    int statusFrames;
    int timeFrames;
    std::array<int, kChannelCount> samples;
};

void PrintTo(const CapacityCase& c, std::ostream* os) { *os << c.name; }

Bytes Channels(std::size_t rounds)
{
    Bytes round;
    for (int c = 0; c < kChannelCount; ++c) {
        round = Concat({round, DataFrame(c, 10 + c)});
    }
    return Repeat(round, rounds);
}

Bytes CutOff(const Bytes& frame) { return Bytes(frame.begin(), frame.end() - 1); }

using O = RunOutcome;

std::vector<CapacityCase> CapacityCases()
{
    constexpr int n = kTableCapacity;
    // 4681 rounds of seven channels fill 32767 records exactly.
    constexpr int perChannel = n / kChannelCount;
    // One case a row reads as a table.
    // clang-format off
    return {
        {"RecordsExactlyFull", Channels(perChannel), O::Complete, n, 0, 0,
         {perChannel, perChannel, perChannel, perChannel, perChannel, perChannel, perChannel}},
        {"RecordsOverflowByData", Channels(perChannel + 10), O::Truncated, n, 0, 0,
         {perChannel, perChannel, perChannel, perChannel, perChannel, perChannel, perChannel}},
        {"RecordsOverflowByStatus", Concat({Channels(perChannel), StatusFrame(), StatusFrame()}),
         O::Truncated, n, 0, 0,
         {perChannel, perChannel, perChannel, perChannel, perChannel, perChannel, perChannel}},
        // Dropped frames in the middle; the scan still reaches the frames
        // at the end, and a cut-off frame fills the last record.
        {"RecordsFullThenCutOffFrame", Concat({Repeat(DataFrame(3, 1), kFull + 5), CutOff(DataFrame(4, 2))}),
         O::Truncated, n, 0, 0, {0, 0, 0, n, 1, 0, 0}},
        // Only a cut-off frame adds a sample without a record: the one way
        // a channel's table can be full while the records are not the cause.
        {"ChannelSamplesOverflow", Concat({Repeat(DataFrame(3, 1), kFull), CutOff(DataFrame(3, 2))}),
         O::Truncated, n, 0, 0, {0, 0, 0, n, 0, 0, 0}},
        {"TimeFramesOverflow", Repeat(TimestampFrame("12345 every", "QX7ZB", "CQ"), kFull + 3),
         O::Truncated, 0, 0, n, {0, 0, 0, 0, 0, 0, 0}},
        // A status frame's empty copies: records and status frames fill at once.
        {"StatusCopiesOverflow", Concat({StatusFrame(), Bytes(2 * kFull + 100, FEND)}), O::Truncated, n,
         n, 0, {0, 0, 0, 0, 0, 0, 0}},
    };
    // clang-format on
}

class CapacityTest : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(CapacityTest, StopsCountingAtTheTableSize)
{
    const CapacityCase& c = GetParam();
    ScratchDir dir;
    RecordingHost host;
    const auto store = NewStore();
    const RunResult result = DecodeBytes(*store, host, dir, c.log);
    EXPECT_EQ(result.Outcome, c.outcome);
    EXPECT_TRUE(result.IsComplete());
    EXPECT_EQ(store->RecordCount, c.records);
    EXPECT_EQ(store->StatusFrameCount, c.statusFrames);
    EXPECT_EQ(store->TimeFrameCount, c.timeFrames);
    for (int ch = 0; ch < kChannelCount; ++ch) {
        EXPECT_EQ(store->SampleCount[ch], c.samples[static_cast<std::size_t>(ch)])
            << "channel " << ch;
    }
    ExpectCleanRun(result, host, *store, dir, c.log);
}

INSTANTIATE_TEST_SUITE_P(Logs, CapacityTest, ::testing::ValuesIn(CapacityCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The last full table writes a complete TLM file: every row, the last one
// included, with its timestamp column.
TEST(Capacity, FullTablesStillWriteEveryRow)
{
    const Bytes log = Concat({TimestampFrame("12345"
                                             "2008-03-28 12:00:00.000 UTC",
                                             "QX7ZB", "CQ"),
                              Channels(kFull / 7 + 2)});
    ScratchDir dir;
    RecordingHost host;
    const auto store = NewStore();
    ASSERT_EQ(DecodeBytes(*store, host, dir, log).Outcome, RunOutcome::Truncated);
    const auto rows = ParseCsv(TryReadFile(dir.File("pass.csv")).value());
    ASSERT_EQ(rows.size(), kFull / 7 + 1);
    EXPECT_EQ(rows.back()[0], "2008-03-28 12:00:00.000");
    EXPECT_EQ(rows.back().size(), 9u);
    const std::string info = TryReadFile(dir.File("pass.info")).value();
    EXPECT_EQ(info.find("no complete data record found"), std::string::npos);
}

// A timestamp frame past the limit keeps the current text, and still goes on
// to the data/address step: here it is also a status frame.
TEST(Capacity, TimestampFramePastTheLimitKeepsTheCurrentText)
{
    Bytes statusWithText = StatusContent({.command = 0x09});
    for (const char ch : std::string("LATE TEXT")) {
        statusWithText.push_back(static_cast<std::uint8_t>(ch));
    }
    const Bytes log = Concat({Repeat(TimestampFrame("12345 before", "QX7ZB", "CQ"), kFull),
                              KissFrame(statusWithText), DataFrame(2, 100)});
    ScratchDir dir;
    RecordingHost host;
    const auto store = NewStore();
    ASSERT_EQ(DecodeBytes(*store, host, dir, log).Outcome, RunOutcome::Truncated);
    EXPECT_EQ(store->TimeFrameCount, kTableCapacity);
    EXPECT_EQ(store->StatusFrameCount, 1);
    ASSERT_EQ(store->RecordCount, 2);
    EXPECT_EQ(store->Text(store->Records[1].Timestamp), "12345 before");
    EXPECT_EQ(store->Text(store->Records[2].Timestamp), "12345 before");
    EXPECT_EQ(host.address, kLogTruncatedText);
}

// A second run after a truncated one starts afresh: the limit is per run.
TEST(Capacity, NextRunStartsFromEmptyTables)
{
    ScratchDir dir;
    RecordingHost host;
    const auto store = NewStore();
    ASSERT_EQ(DecodeBytes(*store, host, dir, Channels(kFull / 7 + 2)).Outcome,
              RunOutcome::Truncated);
    const RunResult second = DecodeBytes(*store, host, dir, Channels(3));
    EXPECT_EQ(second.Outcome, RunOutcome::Complete);
    EXPECT_EQ(store->RecordCount, 21);
    EXPECT_EQ(store->SampleCount[6], 3);
}

}  // namespace
}  // namespace corvane::testing
