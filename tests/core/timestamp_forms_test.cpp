// SPDX-License-Identifier: GPL-3.0-or-later
// The three forms of timestamp frame ground stations write: the binary
// milliseconds some decoders put before every frame, the text after a UI
// header's 0xF0, and a dated text right after the command byte; the
// instant each keeps, and the TLM file's slice of a timestamp text.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "model/timestamp_text.h"
#include "output/tlm_file.h"
#include "tests/core/test_support.h"
#include "tests/support/frame_verdicts.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::Concat;

// The command byte that opens every timestamp frame built in these tests.
constexpr std::uint8_t kTimestampCommand = 0x09;

// Fills from the last byte backwards, lowest byte first, so the most significant byte ends up
// first. E.g. 0x0102 gives six zero bytes, then 01 02.
Bytes BigEndian(std::uint64_t value)
{
    Bytes bytes(8);
    for (int i = 7; i >= 0; --i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
    return bytes;
}

// The command byte followed by eight big-endian bytes, framed by KissFrame.
Bytes BinaryFrame(std::uint64_t ms)
{
    return testing::KissFrame(Concat({{kTimestampCommand}, BigEndian(ms)}));
}

struct FormCase {
    const char* name;
    Bytes frame;
    std::string text;
};

// gtest prints a parameter through PrintTo, so a failure names the case instead of dumping its
// bytes.
void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }

std::vector<FormCase> FormCases()
{
    // 1544547931370 is 00 00 01 67 9E 3B 14 EA. Adding 214, 241 and 6 ms makes the last byte C0,
    // DB and F0, so those frames carry an escaped FEND, an escaped FESC and an F0. The instants
    // expected to give a text run from 631152000000 (1990-01-01) up to, but not including,
    // 4102444800000 (2100-01-01); one millisecond past either end gives none. Eight bytes after
    // the command byte are read as binary even when they hold 0xF0 followed by letters. Seven or
    // nine bytes give no text.
    return {
        {"Binary", BinaryFrame(1544547931370), "Time 2018-12-11 17:05:31.370 UTC"},
        {"BinaryWithAnEscapedFend", BinaryFrame(1544547931584), "Time 2018-12-11 17:05:31.584 UTC"},
        {"BinaryWithAnEscapedFesc", BinaryFrame(1544547931611), "Time 2018-12-11 17:05:31.611 UTC"},
        {"BinaryWithAnF0Byte", BinaryFrame(1544547931376), "Time 2018-12-11 17:05:31.376 UTC"},
        {"BinaryThatLooksLikeF0AndText",
         testing::KissFrame({kTimestampCommand, 0x00, 0x00, 0x00, 0xF0, 0x41, 0x42, 0x43, 0x44}),
         "Time 2002-09-13 03:16:52.676 UTC"},
        {"BinaryAtTheEarliestInstant", BinaryFrame(631152000000),
         "Time 1990-01-01 00:00:00.000 UTC"},
        {"BinaryJustBeforeTheEarliest", BinaryFrame(631151999999), ""},
        {"BinaryAtTheLatestInstant", BinaryFrame(4102444799999),
         "Time 2099-12-31 23:59:59.999 UTC"},
        {"BinaryAtTheEndOfTheRange", BinaryFrame(4102444800000), ""},
        {"SevenBytesAreNoInstant",
         testing::KissFrame({kTimestampCommand, 0x00, 0x01, 0x67, 0x9E, 0x3B, 0x15, 0x2A}), ""},
        {"NineBytesAreNoInstant",
         testing::KissFrame(
             {kTimestampCommand, 0x00, 0x00, 0x01, 0x67, 0x9E, 0x3B, 0x15, 0x2A, 0x00}),
         ""},
        {"TextAfterF0", testing::TimestampFrame("Time 2008-03-28 10:00:00 UTC"),
         "Time 2008-03-28 10:00:00 UTC"},
        {"DatedTextWithFieldsAndADegreeSign",
         testing::KissFrame(Concat({{kTimestampCommand},
                                    testing::BytesOf("2019-01-31 12:00:00;45.2;\xB0"
                                                     "C")})),
         "Time 2019-01-31 12:00:00;45.2;\xB0"
         "C"},
        {"UndatedText",
         testing::KissFrame(Concat({{kTimestampCommand}, testing::BytesOf("12:00:00 UTC")})), ""},
        {"DateWithLettersIsNoDate",
         testing::KissFrame(Concat({{kTimestampCommand}, testing::BytesOf("2019-0A-31 12:00:00")})),
         ""},
    };
}

class TimestampFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(TimestampFormTest, GivesTheCurrentTimestamp)
{
    const auto store = testing::NewStore();
    TelemetryDecoder decoder(*store);
    const auto seen =
        testing::DecodeVerdicts(decoder, Concat({GetParam().frame, testing::DataFrame(1, 10)}));
    ASSERT_EQ(seen.size(), 2u);
    // Every case is recognised as a timestamp frame and counted, even those whose text comes out
    // empty.
    EXPECT_EQ(seen[0].Verdict.Facts & kFactTimestamp, kFactTimestamp);
    EXPECT_EQ(store->TimeFrameCount, 1);
    EXPECT_EQ(seen[1].Timestamp, GetParam().text);
    EXPECT_EQ(testing::TimestampOf(*store, 1), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Forms, TimestampFormTest, ::testing::ValuesIn(FormCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimestampSliceTest, TheTlmColumnOfABinaryTimestamp)
{
    const std::string text = "Time 2018-12-11 17:05:31.370 UTC";
    // 32 characters in all. The column drops the five of "Time " and the four of " UTC", leaving
    // 23. A text with nothing past "Time" gives an empty column.
    EXPECT_EQ(text.size(), 32u);
    EXPECT_EQ(TlmTimestampColumn(text), "2018-12-11 17:05:31.370");
    EXPECT_EQ(TlmTimestampColumn("Time"), "");
}

// Every stored timestamp keeps its form and, when it names one, its
// instant, read once as it is stored; the records refer to it.
TEST(TimestampEntryTest, EachFormKeepsItsInstant)
{
    struct Case {
        const char* name;
        Bytes frame;
        TimestampForm form;
        std::optional<std::int64_t> instantMs;
    };
    // 1206698400000 is 2008-03-28 10:00 UTC, which is kDay below plus 10 h. In the dated text,
    // ".5" adds 500 ms. An F0 text without a date keeps the AfterPid form but has no instant.
    // "12:00" after the command byte has no form at all.
    const Case cases[] = {
        {"Binary", BinaryFrame(1544547931370), TimestampForm::Binary, 1544547931370},
        {"TextAfterF0", testing::TimestampFrame("Time 2008-03-28 10:00:00 UTC"),
         TimestampForm::AfterPid, 1206698400000},
        {"UndatedTextAfterF0", testing::TimestampFrame("pass 12"), TimestampForm::AfterPid,
         std::nullopt},
        {"DatedText",
         testing::KissFrame(
             Concat({{kTimestampCommand}, testing::BytesOf("2019-01-31T12:00:00.5")})),
         TimestampForm::Dated, 1548936000500},
        {"NoTime", testing::KissFrame(Concat({{kTimestampCommand}, testing::BytesOf("12:00")})),
         TimestampForm::None, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto store = testing::NewStore();
        TelemetryDecoder decoder(*store);
        testing::DecodeVerdicts(decoder, Concat({c.frame, testing::DataFrame(1, 10)}));
        const TimestampRef ref = store->Records[1].Timestamp;
        EXPECT_EQ(store->Timestamps.at(ref.Index).Form, c.form);
        EXPECT_EQ(store->InstantOf(ref), c.instantMs);
        // The channel sample of record 1 refers to the same stored timestamp as the record itself.
        EXPECT_EQ(store->ChannelSampleTimestamp[1][1], ref);
    }
}

TEST(TimestampInstantTest, ReadsTheDateAndTimeOfEveryForm)
{
    EXPECT_EQ(TimestampInstantMs("Time 2018-12-11 17:05:31.370 UTC"), 1544547931370);
    EXPECT_EQ(TimestampInstantMs("Time 2008-03-28 10:00:00 UTC"), 1206698400000);
    EXPECT_EQ(TimestampInstantMs("Time 2019-01-31T12:00:00.5;45.2"), 1548936000500);
    // A day past the month's end, 02-30, gives no instant even though every digit is in place.
    EXPECT_EQ(TimestampInstantMs("Time 2019-02-30 12:00:00"), std::nullopt);
    EXPECT_EQ(TimestampInstantMs("Time 12:00:00"), std::nullopt);
    EXPECT_EQ(TimestampInstantMs(""), std::nullopt);
    // Instant 0 prints as the Unix epoch, with milliseconds.
    EXPECT_EQ(UtcDateTimeText(0), "1970-01-01 00:00:00.000");
}

// Times typed on a command line: a date, a time to the minute or second,
// a fraction, a "Z"; the parts left out are zero.
TEST(TimestampInstantTest, ReadsTypedUtcTimes)
{
    constexpr std::int64_t kDay = 1206662400000;  // 2008-03-28T00:00:00Z
    // 12 h in milliseconds is 43 200 000.
    constexpr std::int64_t kNoon = kDay + 12 * 3600 * 1000;
    struct Case {
        const char* Text;
        std::optional<std::int64_t> InstantMs;
    };
    // Seconds and the fraction may be left out, but an hour needs its minutes and a "." needs
    // digits after it. Only "Z" may follow, so an offset like +01:00 gives no instant, and so do
    // one-digit months, 24:00 and 2007-02-29. ".123456" keeps the millisecond 123. 2008-02-29
    // 23:59:59.999 is kDay less 27 days, because March 1st is 27 days before March 28th, less 1
    // ms.
    for (const Case& c : std::vector<Case>{
             {"2008-03-28", kDay},
             {"2008-03-28Z", kDay},
             {"2008-03-28T12:00", kNoon},
             {"2008-03-28 12:00:00Z", kNoon},
             {"2008-03-28T12:00:00.25Z", kNoon + 250},
             {"2008-03-28T12:00:00.123456", kNoon + 123},
             {"2008-02-29T23:59:59.999Z", kDay - 27 * 86400000LL - 1},
             {"2008-03-28T", std::nullopt},
             {"2008-03-28T12", std::nullopt},
             {"2008-03-28T12:00:00.", std::nullopt},
             {"2008-03-28T12:00:00+01:00", std::nullopt},
             {"2008-3-28", std::nullopt},
             {"2007-02-29", std::nullopt},
             {"2008-03-28T24:00", std::nullopt},
             {"Time 2008-03-28 12:00:00", std::nullopt},
             {"", std::nullopt},
         }) {
        EXPECT_EQ(IsoUtcInstantMs(c.Text), c.InstantMs) << c.Text;
    }
}

// The CSIM logs date every frame with a text right after the command byte.
TEST(TimestampFormRealLogTest, CsimTimestampFramesReadTheirDates)
{
    for (const char* file :
         {"csim-2018-12-11-timestamped.kss", "csim-2019-01-31-timestamped-noisy.kss"}) {
        // CORVANE_REAL_LOGS names the folder of real logs; a test run may not have them.
        const auto path = std::filesystem::path(CORVANE_REAL_LOGS) / file;
        if (!std::filesystem::exists(path)) {
            // GTEST_SKIP returns from the test, so a missing first log also skips the second.
            GTEST_SKIP() << "real logs not present: " << path;
        }
        const auto text = testing::ReadFileText(path.string());
        const auto store = testing::NewStore();
        TelemetryDecoder decoder(*store);
        int dated = 0;
        int timestampFrames = 0;
        for (const auto& seen : testing::DecodeVerdicts(decoder, Bytes(text.begin(), text.end()))) {
            // Every timestamp frame in these logs must carry a date that TimestampInstantMs reads.
            if ((seen.Verdict.Facts & kFactTimestamp) != 0) {
                ++timestampFrames;
                dated += TimestampInstantMs(seen.Timestamp).has_value() ? 1 : 0;
            }
            // These logs make no record at all; none of their frames may produce one.
            EXPECT_EQ(seen.Verdict.Record, 0) << file;
        }
        EXPECT_GT(timestampFrames, 0) << file;
        EXPECT_EQ(dated, timestampFrames) << file;
        EXPECT_EQ(store->RecordCount, 0) << file;
    }
}

}  // namespace
}  // namespace corvane
