// SPDX-License-Identifier: GPL-3.0-or-later
// The tables hold 32767 entries (the counters are 16-bit): frames beyond
// that are dropped, the run still scans to the end, writes its files and
// says "log truncated".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "model/spacecraft_definition.h"
#include "tests/core/test_support.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Concat;

// Appends one encoded frame to the end of the growing log.
void Append(Bytes& log, const Bytes& part) { log.insert(log.end(), part.begin(), part.end()); }

class CapacityTest : public ::testing::Test {
protected:
    // Sets the check mark so the run writes its output files, and resets the read counter so each
    // run's count starts at zero.
    RunResult Decode(const Bytes& log)
    {
        host.CheckTlm(true);
        host.tlmReads = 0;
        return testing::DecodeBytes(*store, host, dir, log, "big.kss");
    }

    testing::ScratchDir dir;
    // A new store per test. Capacity tests fill it to its limit, so state must not carry over from
    // other tests.
    std::unique_ptr<TelemetryStore> store = testing::NewStore();
    testing::RecordingHost host{/*writeTlm=*/false};
};

TEST_F(CapacityTest, RecordsAndSamplesStopAt32767)
{
    Bytes log;
    // kTableCapacity + 3 data frames give three frames more than the tables can hold. The raw
    // value cycles through 0 to 255.
    for (int i = 0; i < kTableCapacity + 3; ++i) {
        Append(log, testing::DataFrame(1, i % 256));
    }
    // Frames after the tables are full are still read: this status frame is
    // dropped, but the scan reaches it.
    Append(log, testing::StatusFrame());
    const RunResult result = Decode(log);

    EXPECT_EQ(result.Outcome, RunOutcome::Truncated);
    EXPECT_TRUE(result.IsComplete());
    EXPECT_EQ(store->RecordCount, kTableCapacity);
    EXPECT_EQ(store->SampleCount[1], kTableCapacity);
    EXPECT_EQ(store->StatusFrameCount, 0);
    // Every frame read is counted as an event, including dropped ones: kTableCapacity + 3 data
    // frames plus the status frame gives kTableCapacity + 4.
    EXPECT_EQ(host.events, kTableCapacity + 4);
    EXPECT_EQ(host.address, "log truncated");
    EXPECT_EQ(host.refreshes, 1);
    // Tables are indexed from 1, so slot kTableCapacity holds the last sample kept. That sample
    // came from frame kTableCapacity − 1, raw 32766 % 256 = 254.
    EXPECT_EQ(store->SampleTable[1][kTableCapacity],
              CalibrateSample(1, (kTableCapacity - 1) % 256));
    EXPECT_EQ(store->Records[kTableCapacity].Value[1],
              CalibrateSample(1, (kTableCapacity - 1) % 256));
    // Even a truncated run writes the summary and the table, so both files exist and have content.
    EXPECT_NE(testing::ReadFileText(dir.File("big.info")).find("Battery Charge Reg : "),
              std::string::npos);
    EXPECT_FALSE(testing::ReadFileText(dir.File("big.csv")).empty());
}

TEST_F(CapacityTest, FullRecordTableDropsCountingFramesButACutOffFrameStillFits)
{
    // The status frame with edac 1 becomes record 1. The empty frames that follow repeat it until
    // the record table is full.
    Bytes log = testing::StatusFrame({.edac = 1});
    for (int i = 1; i < kTableCapacity + 1; ++i) {
        Append(log, {0xC0, 0xC0});  // each empty frame repeats the status frame
    }
    // No record is left for this data frame, so it is dropped and channel 2 has no sample.
    Append(log, testing::DataFrame(2, 100));  // would need record 32768
    // This frame has no closing FEND. Its channel 3 sample still goes into the last record, which
    // keeps the edac value of the status frame it repeats.
    Append(log, {0xC0, 0x00, 0x03, 0x80});    // cut off: writes into record 32767
    const RunResult result = Decode(log);

    EXPECT_EQ(result.Outcome, RunOutcome::Truncated);
    EXPECT_EQ(store->RecordCount, kTableCapacity);
    EXPECT_EQ(store->StatusFrameCount, kTableCapacity);
    EXPECT_EQ(store->SampleCount[2], 0);
    EXPECT_EQ(store->SampleCount[3], 1);
    EXPECT_EQ(store->Records[kTableCapacity].Value[3], CalibrateSample(3, 0x80));
    EXPECT_EQ(store->Records[kTableCapacity].Edac, 1);
    EXPECT_EQ(host.address, "log truncated");
}

TEST_F(CapacityTest, TimestampFramesPastTheLimitKeepTheCurrentText)
{
    Bytes log;
    char text[16];
    for (int i = 1; i <= kTableCapacity + 2; ++i) {
        // "T%05d" gives six characters plus the terminator, which fits the 16-byte buffer. Each
        // timestamp text is distinct, so the test can tell which one was kept.
        std::snprintf(text, sizeof text, "T%05d", i);
        Append(log, testing::KissFrame(Concat({{0x09, 0xF0}, testing::BytesOf(text)})));
    }
    Append(log, testing::DataFrame(6, 20));
    const RunResult result = Decode(log);

    EXPECT_EQ(result.Outcome, RunOutcome::Truncated);
    // Time frames take no record: only the closing data frame uses one. Once kTableCapacity time
    // frames have been counted, the later ones no longer replace the current text, so the data
    // frame is stamped "T32767" and not "T32769".
    EXPECT_EQ(store->TimeFrameCount, kTableCapacity);
    EXPECT_EQ(store->RecordCount, 1);
    EXPECT_EQ(testing::TimestampOf(*store, 1), "T32767");
    EXPECT_EQ(testing::SampleTimestampOf(*store, 1), "T32767");
    EXPECT_EQ(host.address, "log truncated");
}

TEST_F(CapacityTest, TableOfAFullRunHasOneRowPerSampleOfTheRarestChannel)
{
    Bytes log;
    // 32767 / 7 = 4681 with no remainder. So 4681 complete rounds fill the record table exactly,
    // and all seven frames of round 4682 are dropped.
    const int rows = kTableCapacity / kChannelCount;
    for (int i = 0; i < rows + 1; ++i) {
        for (int c = 0; c < kChannelCount; ++c) {
            Append(log, testing::DataFrame(c, (i + c) % 256));
        }
    }
    const RunResult result = Decode(log);
    EXPECT_EQ(result.Outcome, RunOutcome::Truncated);
    EXPECT_EQ(store->RecordCount, kTableCapacity);
    EXPECT_EQ(result.Files.TlmRows, rows);
    const std::string table = testing::ReadFileText(dir.File("big.csv"));
    // The table has one header line plus one line per row, so it holds rows + 1 newlines.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), rows + 1);
}

TEST_F(CapacityTest, ANewRunAfterATruncatedOneIsNotTruncated)
{
    Bytes log;
    for (int i = 0; i < kTableCapacity + 1; ++i) {
        Append(log, testing::DataFrame(4, 1));
    }
    // The same store is reused. The second run must reset the counts and the truncation state left
    // by this full run.
    ASSERT_EQ(Decode(log).Outcome, RunOutcome::Truncated);
    const RunResult again = Decode(testing::DataFrame(4, 2));
    EXPECT_EQ(again.Outcome, RunOutcome::Complete);
    EXPECT_EQ(store->RecordCount, 1);
}

}  // namespace
}  // namespace corvane
