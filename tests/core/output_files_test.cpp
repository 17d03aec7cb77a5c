// SPDX-License-Identifier: GPL-3.0-or-later
// Output names beside a log, the TLM table and the summary file, byte for
// byte (Windows-1252, CR LF).
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "model/channel_table.h"
#include "model/cp1252.h"
#include "output/product_info.h"
#include "output/summary_file.h"
#include "output/tlm_file.h"
#include "tests/core/test_support.h"

namespace corvane {
namespace {

struct NameCase {
    const char* log;
    const char* tlm;
    const char* info;
};

class OutputNamesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputNamesTest, BaseEndsAtTheFirstDotOfTheFileName)
{
    const OutputPaths paths = OutputPathsFor(GetParam().log);
    EXPECT_EQ(paths.Tlm, GetParam().tlm);
    EXPECT_EQ(paths.Info, GetParam().info);
}

// A dot that starts the file name stays part of the base, so "/x/.hidden.kss" keeps ".hidden",
// while "/x/pass.12.kss" is cut at its first later dot to "pass". Names without a dot, or with
// only a trailing dot, get ".csv" and ".info" appended to the whole name. Relative paths keep
// their "./" or "../" prefix.
INSTANTIATE_TEST_SUITE_P(
    Paths, OutputNamesTest,
    ::testing::Values(NameCase{"/data/logs/pass12.kss", "/data/logs/pass12.csv",
                               "/data/logs/pass12.info"},
                      // A dot in a folder name never cuts the path.
                      NameCase{"/data/logs.2008/pass12.kss", "/data/logs.2008/pass12.csv",
                               "/data/logs.2008/pass12.info"},
                      NameCase{"/x/pass.12.kss", "/x/pass.csv", "/x/pass.info"},
                      NameCase{"/x/.hidden.kss", "/x/.hidden.csv", "/x/.hidden.info"},
                      NameCase{"/x/.hidden", "/x/.hidden.csv", "/x/.hidden.info"},
                      NameCase{"/x/pass", "/x/pass.csv", "/x/pass.info"},
                      NameCase{"/x.y/pass", "/x.y/pass.csv", "/x.y/pass.info"},
                      NameCase{"pass12.kss", "pass12.csv", "pass12.info"},
                      NameCase{"./pass12.kss", "./pass12.csv", "./pass12.info"},
                      NameCase{"../logs/pass12.kss", "../logs/pass12.csv", "../logs/pass12.info"},
                      NameCase{"/x/pass.", "/x/pass.csv", "/x/pass.info"}));

// A field is quoted only when it holds a comma, a double quote, CR or LF. Quotes inside are
// doubled, so say "hi" becomes "say ""hi""" inside outer quotes. Spaces and semicolons alone leave
// the field bare, and the empty field stays empty.
TEST(CsvFieldTest, QuotesOnlyFieldsThatNeedIt)
{
    EXPECT_EQ(CsvField("QX7ZB"), "QX7ZB");
    EXPECT_EQ(CsvField(""), "");
    EXPECT_EQ(CsvField("a b;c"), "a b;c");
    EXPECT_EQ(CsvField("QX7ZB,portable"), "\"QX7ZB,portable\"");
    EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(CsvField("two\r\nlines"), "\"two\r\nlines\"");
    EXPECT_EQ(CsvField("line\n"), "\"line\n\"");
}

// Bytes above 0x7F become multi-byte UTF-8 and convert back. A character with no Windows-1252
// byte, or malformed UTF-8, turns into a single "?".
TEST(Cp1252Test, ConvertsToAndFromUtf8)
{
    EXPECT_EQ(Cp1252ToUtf8("25\xB0"
                           "C"),
              "25\xC2\xB0"
              "C");
    EXPECT_EQ(Cp1252ToUtf8("\x80\x9F\xFF"), "\xE2\x82\xAC\xC5\xB8\xC3\xBF");
    // The five bytes Windows-1252 leaves unassigned stay C1 controls.
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xC2\x81");
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC"
                           "5 \xC2\xB0"
                           "C"),
              "\x80"
              "5 \xB0"
              "C");
    EXPECT_EQ(Utf8ToCp1252("\xE2\x9C\x93"), "?");  // no Windows-1252 byte
    EXPECT_EQ(Utf8ToCp1252("a\xFF"
                           "b"),
              "a?b");  // malformed
    // Every one of the 256 bytes must survive the round trip, including the unassigned ones kept
    // as C1 controls.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << "byte " << b;
    }
}

// The channel names in the header keep their padding spaces, and every line ends in CR LF.
const std::string kTlmHeader =
    "Timestamp,Call,+10V Battery Bus   ,Battery Charge Reg ,Base Temp          ,"
    "PSK RF Out         ,+5V RX Bus         ,+8.5V RX Bus       ,+10V RX Bus        \r\n";

class TlmFileTest : public ::testing::Test {
protected:
    // Stores `count` samples for `channel`, sample i being base + i/100.
    void FillChannel(int channel, int count, double base)
    {
        store->SampleCount[channel] = static_cast<std::int16_t>(count);
        for (int i = 1; i <= count; ++i) {
            // Samples are stored from index 1 on; for example FillChannel(2, 3, 20) puts 20.01,
            // 20.02 and 20.03 at indices 1 to 3.
            store->SampleTable[channel][static_cast<std::size_t>(i)] = base + i / 100.0;
        }
    }

    void SetSampleTimestamp(int sample, std::string_view text)
    {
        // The expected rows show only the text after "Time "; a text of "Time " or shorter gives
        // an empty timestamp field.
        store->SampleTimestamp[static_cast<std::size_t>(sample)] =
            store->AddTimestamp(text, TimestampForm::AfterPid, std::nullopt);
    }

    std::string WriteTable(const std::string& callSign = "QX7ZB")
    {
        // WriteTable checks that the file was written, keeps the reported row count in rows, and
        // returns the file's bytes.
        const TlmTable table = WriteTlmFile(*store, tlmPath, callSign);
        EXPECT_TRUE(table.Written);
        rows = table.Rows;
        return testing::ReadFileText(tlmPath);
    }

    testing::ScratchDir dir;
    // These paths are built from dir, so dir must stay declared above them; members are
    // initialised in declaration order.
    const std::string tlmPath = dir.File("t.csv");
    const std::string infoPath = dir.File("t.info");
    int rows = -1;  // of the last table written
    std::unique_ptr<TelemetryStore> store = testing::NewStore();
};

TEST_F(TlmFileTest, RowsPairTheIthSampleOfEveryChannelUpToTheSmallestCount)
{
    // Row count is the smallest sample count, here 4 from channels 1 and 3, so the extra samples
    // of the other channels are dropped. Channel c's i-th value is c*10 + i/100, which gives the
    // rising columns in the expected rows.
    const int counts[kChannelCount] = {5, 4, 6, 4, 5, 5, 5};
    for (int c = 0; c < kChannelCount; ++c) {
        FillChannel(c, counts[c], c * 10);
    }
    SetSampleTimestamp(1, "Time 2008-03-28 12:34:56 UTC and more");
    SetSampleTimestamp(2, "Time 2008-03-28 12:35:00");
    SetSampleTimestamp(3, "Time ");
    SetSampleTimestamp(4, "T");

    const std::string expected =
        kTlmHeader +
        "2008-03-28 12:34:56 UTC,QX7ZB,0.01,10.01,20.01,30.01,40.01,50.01,60.01\r\n"
        "2008-03-28 12:35:00,QX7ZB,0.02,10.02,20.02,30.02,40.02,50.02,60.02\r\n"
        ",QX7ZB,0.03,10.03,20.03,30.03,40.03,50.03,60.03\r\n"
        ",QX7ZB,0.04,10.04,20.04,30.04,40.04,50.04,60.04\r\n";
    EXPECT_EQ(WriteTable(), expected);
    EXPECT_EQ(rows, 4);
}

TEST_F(TlmFileTest, ValuesUseTheTwoDecimalFormat)
{
    // The expected text differs from plain %.2f in two places. 1.525, stored just below that value
    // in binary, must still give 1.53, and -0.004 must give 0.00 with no minus sign.
    const double values[kChannelCount] = {0.0, -0.0071, 101.05, 1.8567496, 1.525, 70.795, -0.004};
    for (int c = 0; c < kChannelCount; ++c) {
        store->SampleCount[c] = 1;
        store->SampleTable[c][1] = values[c];
    }
    SetSampleTimestamp(1, "Time 2008-03-28 12:34:56 UTC");
    EXPECT_EQ(WriteTable(), kTlmHeader +
                                "2008-03-28 12:34:56 UTC,QX7ZB,0.00,-0.01,101.05,1.86,"
                                "1.53,70.80,0.00\r\n");
}

TEST_F(TlmFileTest, CallSignAndTimestampWithCommaOrQuoteAreQuoted)
{
    for (int c = 0; c < kChannelCount; ++c) {
        FillChannel(c, 2, 1);
    }
    SetSampleTimestamp(1, "Time 28.03.2008, 12:00");
    SetSampleTimestamp(2, "Time say \"now\"");
    // Both rows carry the same quoted call sign. The timestamp is quoted by the same rules as in
    // CsvField.
    const std::string expected = kTlmHeader +
                                 "\"28.03.2008, 12:00\",\"QX7ZB, portable\",1.01,1.01,1.01,1.01,"
                                 "1.01,1.01,1.01\r\n"
                                 "\"say \"\"now\"\"\",\"QX7ZB, portable\",1.02,1.02,1.02,1.02,1.02,"
                                 "1.02,1.02\r\n";
    EXPECT_EQ(WriteTable("QX7ZB, portable"), expected);
}

TEST_F(TlmFileTest, TimestampBytesAreWrittenUnchanged)
{
    for (int c = 0; c < kChannelCount; ++c) {
        FillChannel(c, 1, 0);
    }
    SetSampleTimestamp(1,
                       "Time 71.31\xB0"
                       "E");
    // The 0xB0 and 0xC4 bytes go into the table as they are, with no conversion to UTF-8.
    EXPECT_EQ(WriteTable("\xC4"
                         "X"),
              kTlmHeader + "71.31\xB0" + "E,\xC4" + "X,0.01,0.01,0.01,0.01,0.01,0.01,0.01\r\n");
}

TEST_F(TlmFileTest, AnyChannelWithoutSamplesLeavesTheHeaderAlone)
{
    for (int c = 0; c < kChannelCount; ++c) {
        FillChannel(c, c == 5 ? 0 : 3, 0);
    }
    // One empty channel, here channel 5, is enough to give zero rows even though the others hold
    // three samples.
    EXPECT_EQ(WriteTable(), kTlmHeader);
    EXPECT_EQ(rows, 0);
}

TEST_F(TlmFileTest, ReplacesAnOlderLongerFile)
{
    // The old 5000-byte file must be cut to the new length, not overwritten in place with its tail
    // left behind.
    testing::WriteFileText(tlmPath, std::string(5000, 'x'));
    EXPECT_EQ(WriteTable(), kTlmHeader);
}

TEST_F(TlmFileTest, KeepsThePointInALocaleWithADecimalComma)
{
    // The previous locale is restored before the check, so later tests run with the locale they
    // started with. The row starts with a comma because no sample timestamp was set.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    for (int c = 0; c < kChannelCount; ++c) {
        FillChannel(c, 1, 1);
    }
    const std::string table = WriteTable();
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(table, kTlmHeader + ",QX7ZB,1.01,1.01,1.01,1.01,1.01,1.01,1.01\r\n");
}

std::string SummaryHeader()
{
    // The four lines are the version with the credit text, 79 '=' signs, "(average values)" and an
    // empty line, all ending in CR LF.
    return std::string("Corvane Ver. 1.3     ") + kCreditText + "\r\n" + std::string(79, '=') +
           "\r\n(average values)\r\n\r\n";
}

TEST_F(TlmFileTest, SummaryHeaderHasFourLines)
{
    ASSERT_TRUE(WriteSummaryHeader(infoPath));
    EXPECT_EQ(testing::ReadFileText(infoPath), SummaryHeader());
}

TEST_F(TlmFileTest, SummaryAveragesEveryChannelWithItsUnit)
{
    const double samples[3] = {1.0, 2.0, 4.0};
    for (int c = 0; c < kChannelCount; ++c) {
        if (c == 4) {
            continue;  // no samples: a "no complete data record found" block
        }
        store->SampleCount[c] = 3;
        for (int i = 0; i < 3; ++i) {
            // Channel c holds 1, 2 and 4 times (c+1), so its average is 7(c+1)/3. For example
            // channel 0 gives 2.33 and channel 2 gives 7.00.
            store->SampleTable[c][static_cast<std::size_t>(i + 1)] = samples[i] * (c + 1);
        }
    }
    // Entries beyond the count are stale values of an earlier run: not averaged.
    store->SampleTable[0][4] = 1000.0;
    ASSERT_TRUE(WriteSummaryHeader(infoPath));
    const SummaryAverages summary = WriteSummaryAverages(*store, infoPath);
    ASSERT_TRUE(summary.Written);

    // The block for the sampleless channel comes before the list of averages, and that channel's
    // average is shown as 0.00. The unit bytes, such as 0xB0 before C, are written in
    // Windows-1252.
    const std::string expected = SummaryHeader() +
                                 "no complete data record found\r\n\r\n"
                                 "+10V Battery Bus   : 2.33 V\r\n"
                                 "Battery Charge Reg : 4.67 mA\r\n"
                                 "Base Temp          : 7.00 \xB0"
                                 "C\r\n"
                                 "PSK RF Out         : 9.33 W\r\n"
                                 "+5V RX Bus         : 0.00 V\r\n"
                                 "+8.5V RX Bus       : 14.00 V\r\n"
                                 "+10V RX Bus        : 16.33 V\r\n";
    EXPECT_EQ(testing::ReadFileText(infoPath), expected);
    EXPECT_NEAR(summary.Averages[0], 7.0 / 3, 1e-12);
    EXPECT_EQ(summary.Averages[4], 0.0);
}

TEST_F(TlmFileTest, SummaryOfALogWithoutDataFrames)
{
    ASSERT_TRUE(WriteSummaryHeader(infoPath));
    ASSERT_TRUE(WriteSummaryAverages(*store, infoPath).Written);
    std::string expected = SummaryHeader();
    // With no samples at all, each channel adds its own block before the averages, and every
    // average is 0.00.
    for (int c = 0; c < kChannelCount; ++c) {
        expected += "no complete data record found\r\n\r\n";
    }
    expected +=
        "+10V Battery Bus   : 0.00 V\r\n"
        "Battery Charge Reg : 0.00 mA\r\n"
        "Base Temp          : 0.00 \xB0"
        "C\r\n"
        "PSK RF Out         : 0.00 W\r\n"
        "+5V RX Bus         : 0.00 V\r\n"
        "+8.5V RX Bus       : 0.00 V\r\n"
        "+10V RX Bus        : 0.00 V\r\n";
    EXPECT_EQ(testing::ReadFileText(infoPath), expected);
}

TEST_F(TlmFileTest, SummaryWritesTheLocaleSeparator)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // Unlike the TLM table, the summary follows the locale. 21.49 + 1/100 = 21.50 is written as
    // "21,50".
    FillChannel(2, 1, 21.49);
    const bool written =
        WriteSummaryHeader(infoPath) && WriteSummaryAverages(*store, infoPath).Written;
    std::setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_TRUE(written);
    EXPECT_NE(testing::ReadFileText(infoPath).find("Base Temp          : 21,50 \xB0"),
              std::string::npos);
}

TEST_F(TlmFileTest, WritingIntoAMissingFolderFails)
{
    const std::string missingTlm = dir.File("missing/t.csv");
    const std::string missingInfo = dir.File("missing/t.info");
    // No writer creates the missing folder; each one reports failure instead.
    EXPECT_FALSE(WriteTlmFile(*store, missingTlm, "QX7ZB").Written);
    EXPECT_FALSE(WriteSummaryHeader(missingInfo));
    EXPECT_FALSE(WriteSummaryAverages(*store, missingInfo).Written);
}

}  // namespace
}  // namespace corvane
