// SPDX-License-Identifier: GPL-3.0-or-later
// The decode run end to end: the worked example of one log, what the run
// does with the check mark, and how it ends when the log or an output file
// fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/spacecraft_definition.h"
#include "output/product_info.h"
#include "runs/run_texts.h"
#include "tests/core/test_support.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::Concat;
using testing::DataFrame;
using testing::StatusFrame;
using testing::TimestampFrame;

// The 79-character rule line under the product line of the summary.
const std::string kRule(79, '=');

// The header the summary gets when a run starts with the mark checked: product line, rule and
// caption, each ending in CRLF.
std::string SummaryHeader()
{
    return std::string("Corvane Ver. 1.3     ") + kCreditText + "\r\n" + kRule +
           "\r\n(average values)\r\n\r\n";
}

// The header the table always gets. Timestamp and call come first, then the seven padded channel
// names in channel order.
const std::string kTlmHeader =
    "Timestamp,Call,+10V Battery Bus   ,Battery Charge Reg ,Base Temp          ,"
    "PSK RF Out         ,+5V RX Bus         ,+8.5V RX Bus       ,+10V RX Bus        \r\n";

// The summary writes one such block for each channel that has no complete data record.
std::string NoDataBlocks(int count)
{
    std::string blocks;
    for (int i = 0; i < count; ++i) {
        blocks += "no complete data record found\r\n\r\n";
    }
    return blocks;
}

// Only the channel 2 average differs between the cases here. Every other channel stays at 0.00 in
// its own unit.
std::string AverageLines(const std::string& channel2Average)
{
    return "+10V Battery Bus   : 0.00 V\r\n"
           "Battery Charge Reg : 0.00 mA\r\n"
           "Base Temp          : " +
           channel2Average +
           " \xB0"
           "C\r\n"
           "PSK RF Out         : 0.00 W\r\n"
           "+5V RX Bus         : 0.00 V\r\n"
           "+8.5V RX Bus       : 0.00 V\r\n"
           "+10V RX Bus        : 0.00 V\r\n";
}

class DecodeRunTest : public ::testing::Test {
protected:
    // Resets only the mark-read counter. Each test sets the check mark itself.
    RunResult Decode(const Bytes& log, std::string_view name = "pass12.kss")
    {
        host.tlmReads = 0;
        return testing::DecodeBytes(*store, host, dir, log, name);
    }

    testing::ScratchDir dir;
    std::unique_ptr<TelemetryStore> store = testing::NewStore();
    testing::RecordingHost host{/*writeTlm=*/false};
};

// Built once and shared. It holds one timestamp, one status frame and one data frame for channel 2
// at raw 100, which calibrates to 101.05 − 60.51 = 40.54.
const Bytes& ShortPass()
{
    static const Bytes log =
        Concat({TimestampFrame("Time 2008-03-28 12:00:00 UTC"), StatusFrame(), DataFrame(2, 100)});
    return log;
}

TEST_F(DecodeRunTest, ShortPassFromOpenToCounts)
{
    host.CheckTlm(true);
    const RunResult result = Decode(ShortPass());

    EXPECT_EQ(result.Outcome, RunOutcome::Complete);
    EXPECT_EQ(store->TimeFrameCount, 1);
    EXPECT_EQ(store->StatusFrameCount, 1);
    // The timestamp frame takes no record, so the status frame is record 1 and the data frame is
    // record 2.
    EXPECT_EQ(store->RecordCount, 2);
    EXPECT_EQ(store->SampleCount, (std::array<std::int16_t, kChannelCount>{0, 0, 1, 0, 0, 0, 0}));

    const FrameRecord& status = store->Records[1];
    EXPECT_EQ(status.Edac, 300);
    EXPECT_EQ(StatusText(status.Status1), "129");
    EXPECT_EQ(StatusText(status.Status2), "5");
    // The status bytes are edac 0x012C = 300, then 0x81 = 129 and 0x05 = 5, matching the fields
    // checked just above.
    EXPECT_EQ(HexLineText(status), "01 2C 81 05      [status frame]");

    const FrameRecord& data = store->Records[2];
    EXPECT_NEAR(data.Value[2], 40.54, 1e-12);
    EXPECT_EQ(HexLineText(data), "02 64              [data frame channel #2]");
    EXPECT_EQ(testing::TimestampOf(*store, 1), "Time 2008-03-28 12:00:00 UTC");
    EXPECT_EQ(testing::TimestampOf(*store, 2), "Time 2008-03-28 12:00:00 UTC");

    EXPECT_EQ(host.address, "PACSAT -> MBLCTL");
    // One event per frame: timestamp, status and data make three.
    EXPECT_EQ(host.events, 3);
    EXPECT_EQ(host.busyOn, 1);
    EXPECT_EQ(host.refreshes, 1);

    EXPECT_EQ(result.Files.Paths.Tlm, dir.File("pass12.csv"));
    EXPECT_EQ(result.Files.Paths.Info, dir.File("pass12.info"));
    // The data frame alone does not form a complete record, so the table holds only its header.
    // The summary reports no data for six channels and the averages line shows 40.54.
    EXPECT_EQ(testing::ReadFileText(dir.File("pass12.csv")), kTlmHeader);
    EXPECT_EQ(testing::ReadFileText(dir.File("pass12.info")),
              SummaryHeader() + NoDataBlocks(6) + AverageLines("40.54"));
    EXPECT_NEAR(result.Files.Averages[2], 40.54, 1e-12);
}

TEST_F(DecodeRunTest, LogWithoutFendStillEndsNormally)
{
    host.CheckTlm(true);
    // Text with no FEND yields no frames. The run still writes the header-only table, seven
    // no-data blocks and zero averages, and counts as complete.
    const RunResult result = Decode(testing::BytesOf("no frames in here\r\n"));
    EXPECT_TRUE(result.IsComplete());
    EXPECT_EQ(store->RecordCount, 0);
    EXPECT_EQ(store->TimeFrameCount, 0);
    EXPECT_EQ(host.events, 0);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(testing::ReadFileText(dir.File("pass12.csv")), kTlmHeader);
    EXPECT_EQ(testing::ReadFileText(dir.File("pass12.info")),
              SummaryHeader() + NoDataBlocks(7) + AverageLines("0.00"));
}

TEST_F(DecodeRunTest, EmptyLogEndsNormally)
{
    const RunResult result = Decode({});
    EXPECT_EQ(result.Outcome, RunOutcome::Complete);
    EXPECT_EQ(host.refreshes, 1);
}

// With the mark unchecked, files left by an earlier run keep their content.
TEST_F(DecodeRunTest, UncheckedMarkTouchesNoFile)
{
    testing::WriteFileText(dir.File("pass12.csv"), "old table");
    testing::WriteFileText(dir.File("pass12.info"), "old summary");
    host.CheckTlm(false);
    EXPECT_TRUE(Decode(ShortPass()).IsComplete());
    EXPECT_EQ(testing::ReadFileText(dir.File("pass12.csv")), "old table");
    EXPECT_EQ(testing::ReadFileText(dir.File("pass12.info")), "old summary");
    // The mark is read twice, once at the start and once at the end, which the tlmAtStart and
    // tlmAtEnd settings below use.
    EXPECT_EQ(host.tlmReads, 2);
}

TEST_F(DecodeRunTest, UncheckedMarkWritesNoNewFile)
{
    host.CheckTlm(false);
    Decode(ShortPass(), "quiet.kss");
    // The only entry in the folder is the log itself, so an unchecked run creates no output file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(DecodeRunTest, MarkSetDuringTheRunWritesCompleteFilesForThisLog)
{
    // A run started unchecked has written no header; it must not append to
    // the summary of an earlier log either.
    host.CheckTlm(true);
    Decode(Bytes{}, "earlier.kss");
    const std::string earlierSummary = testing::ReadFileText(dir.File("earlier.info"));

    // Unchecked at the start and checked at the end: the whole summary, header included, is
    // written for later.kss, and earlier.info is not appended to.
    host.tlmAtStart = false;
    host.tlmAtEnd = true;
    EXPECT_TRUE(Decode(ShortPass(), "later.kss").IsComplete());
    EXPECT_EQ(testing::ReadFileText(dir.File("earlier.info")), earlierSummary);
    EXPECT_EQ(testing::ReadFileText(dir.File("later.csv")), kTlmHeader);
    EXPECT_EQ(testing::ReadFileText(dir.File("later.info")),
              SummaryHeader() + NoDataBlocks(6) + AverageLines("40.54"));
}

TEST_F(DecodeRunTest, MarkClearedDuringTheRunLeavesTheHeaderAlone)
{
    // Checked at the start and cleared at the end: only the header written at the start remains,
    // and no table is created.
    host.tlmAtStart = true;
    host.tlmAtEnd = false;
    EXPECT_TRUE(Decode(ShortPass()).IsComplete());
    EXPECT_EQ(testing::ReadFileText(dir.File("pass12.info")), SummaryHeader());
    EXPECT_FALSE(fs::exists(dir.File("pass12.csv")));
}

TEST_F(DecodeRunTest, OverlongFrameEndsTheRunWithNoKissFile)
{
    host.CheckTlm(true);
    // The 600-byte run between two FENDs makes a frame too long to decode, so the run stops there
    // and the data frame after it is never read.
    const Bytes log = Concat({StatusFrame(), DataFrame(1, 5), Bytes{0xC0}, Bytes(600, 0x41),
                              Bytes{0xC0}, DataFrame(2, 5)});
    const RunResult result = Decode(log);
    EXPECT_EQ(result.Outcome, RunOutcome::NoKissFile);
    EXPECT_FALSE(result.IsComplete());
    EXPECT_EQ(host.address, "no kiss file");
    EXPECT_FALSE(host.busy);
    // A run that ends on an error clears busy and does not refresh.
    EXPECT_EQ(host.refreshes, 0);
    // What was decoded before the overlong frame stays; nothing after it is read.
    EXPECT_EQ(store->RecordCount, 2);
    EXPECT_EQ(store->SampleCount[1], 1);
    EXPECT_EQ(store->SampleCount[2], 0);
    // The header written at the start stays as it was; no table, no averages.
    EXPECT_EQ(testing::ReadFileText(dir.File("pass12.info")), SummaryHeader());
    EXPECT_FALSE(fs::exists(dir.File("pass12.csv")));
}

TEST_F(DecodeRunTest, MissingLogLeavesExistingOutputFilesUntouched)
{
    testing::WriteFileText(dir.File("pass12.csv"), "good table");
    testing::WriteFileText(dir.File("pass12.info"), "good summary");
    host.CheckTlm(true);
    // Calls DecodeLogFile directly on a path that does not exist. The run fails before any output
    // file is opened, so the existing files keep their content.
    const RunResult result =
        DecodeLogFile(testing::DecoderFor(*store), host, dir.File("pass12.kss"));
    EXPECT_EQ(result.Outcome, RunOutcome::CannotOpenLog);
    EXPECT_FALSE(result.IsComplete());
    EXPECT_EQ(host.address, "cannot open log");
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(host.refreshes, 0);
    EXPECT_EQ(testing::ReadFileText(dir.File("pass12.csv")), "good table");
    EXPECT_EQ(testing::ReadFileText(dir.File("pass12.info")), "good summary");
}

TEST_F(DecodeRunTest, FolderGivenAsLogCannotBeOpened)
{
    host.CheckTlm(true);
    // A folder with the log's name also counts as a log that cannot be opened, and no summary is
    // created for it.
    fs::create_directory(dir.File("folder.kss"));
    const RunResult result =
        DecodeLogFile(testing::DecoderFor(*store), host, dir.File("folder.kss"));
    EXPECT_EQ(result.Outcome, RunOutcome::CannotOpenLog);
    EXPECT_FALSE(fs::exists(dir.File("folder.info")));
}

TEST_F(DecodeRunTest, SummaryThatCannotBeCreatedEndsTheRunCleanly)
{
    // A folder at the summary's path makes creating the file fail. The message names that path,
    // and OutcomeText gives the same text the host shows.
    fs::create_directory(dir.File("pass12.info"));  // a folder where the file would go
    host.CheckTlm(true);
    const RunResult result = Decode(ShortPass());
    EXPECT_EQ(result.Outcome, RunOutcome::CannotWrite);
    EXPECT_FALSE(result.IsComplete());
    EXPECT_EQ(host.address, "cannot write " + dir.File("pass12.info"));
    EXPECT_EQ(OutcomeText(result), host.address);
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(host.refreshes, 0);
}

TEST_F(DecodeRunTest, TableThatCannotBeWrittenIsReportedNotSuccess)
{
    // The table fails to write but the summary is written separately, so it still gets its
    // averages. The run is still reported as CannotWrite.
    fs::create_directory(dir.File("pass12.csv"));
    host.CheckTlm(true);
    const RunResult result = Decode(ShortPass());
    EXPECT_EQ(result.Outcome, RunOutcome::CannotWrite);
    EXPECT_FALSE(result.IsComplete());
    EXPECT_EQ(host.address, "cannot write " + dir.File("pass12.csv"));
    EXPECT_FALSE(host.busy);
    // The averages still reach the summary.
    EXPECT_EQ(testing::ReadFileText(dir.File("pass12.info")),
              SummaryHeader() + NoDataBlocks(6) + AverageLines("40.54"));
}

TEST_F(DecodeRunTest, TwoRunsOverOneLogWriteIdenticalFiles)
{
    host.CheckTlm(true);
    Bytes log;
    // Raw values go up to 200 + 6 = 206, so every frame carries a valid byte value.
    for (int raw : {10, 200, 77, 13}) {
        for (int c = 0; c < kChannelCount; ++c) {
            log = Concat({log, DataFrame(c, raw + c)});
        }
    }
    const auto averages = Decode(log).Files.Averages;
    const std::string table = testing::ReadFileText(dir.File("pass12.csv"));
    const std::string summary = testing::ReadFileText(dir.File("pass12.info"));
    EXPECT_EQ(Decode(log).Files.Averages, averages);
    EXPECT_EQ(testing::ReadFileText(dir.File("pass12.csv")), table);
    EXPECT_EQ(testing::ReadFileText(dir.File("pass12.info")), summary);
    // No temporary file is left beside the outputs.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 3);
}

TEST_F(DecodeRunTest, EveryRunStartsWithoutAPendingEscape)
{
    // The first log ends with an escape left open.
    Decode(Bytes{0xC0, 0x00, 0xDB, 0xC0});
    // The log ends right after the escape byte DB, so the reader still has an escape pending.
    ASSERT_TRUE(testing::ReaderOf(*store).EscapePending());
    // In the next log DC is an ordinary byte: a data frame for channel 1.
    Decode(Bytes{0xC0, 0x00, 0x01, 0xDC, 0xC0});
    EXPECT_EQ(store->SampleCount[1], 1);
    EXPECT_EQ(store->SampleTable[1][1], CalibrateSample(1, 0xDC));
}

// Joins the text of every piece and ignores each piece's kind.
std::string ReportText(const TelemetryStore& store)
{
    std::string text;
    for (const ReportPiece& piece : StatisticsReport(store)) {
        text += piece.Text;
    }
    return text;
}

TEST(StatisticsReportTest, ElevenPiecesBlueTitleThenBlack)
{
    auto store = testing::NewStore();
    const auto pieces = StatisticsReport(*store);
    // Eleven pieces: the title, then ten text pieces for the frame total, the status count, seven
    // channel counts and the time-frame count.
    ASSERT_EQ(pieces.size(), 11u);
    EXPECT_EQ(pieces[0].Text, "Statistics\r\n\r\n");
    EXPECT_EQ(pieces[0].Kind, ReportPieceKind::Title);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].Kind, ReportPieceKind::Text) << "piece " << i;
    }
    EXPECT_EQ(ReportText(*store),
              "Statistics\r\n\r\n0 Telemetry Frames decoded\r\n\r\nStatus Frames:0\r\n\r\n"
              "Data Ch #0 :0\r\nData Ch #1 :0\r\nData Ch #2 :0\r\nData Ch #3 :0\r\n"
              "Data Ch #4 :0\r\nData Ch #5 :0\r\nData Ch #6 :0\r\n\r\nTime Frames :0");
}

TEST_F(DecodeRunTest, StatisticsOfARun)
{
    Bytes log = Concat({TimestampFrame("a"), TimestampFrame("b")});
    for (int i = 0; i < 5; ++i) {
        log = Concat({log, StatusFrame()});
    }
    for (int c = 0; c < kChannelCount; ++c) {
        log = Concat({log, DataFrame(c, 1)});
    }
    Decode(log);
    // Time frames are not counted as telemetry frames: 5 status frames + 7 data frames = 12, while
    // the two timestamps appear only under Time Frames.
    EXPECT_EQ(ReportText(*store),
              "Statistics\r\n\r\n12 Telemetry Frames decoded\r\n\r\nStatus Frames:5\r\n\r\n"
              "Data Ch #0 :1\r\nData Ch #1 :1\r\nData Ch #2 :1\r\nData Ch #3 :1\r\n"
              "Data Ch #4 :1\r\nData Ch #5 :1\r\nData Ch #6 :1\r\n\r\nTime Frames :2");
}

}  // namespace
}  // namespace corvane
