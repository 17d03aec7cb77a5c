// SPDX-License-Identifier: GPL-3.0-or-later
// Calibration of raw readings into engineering units, and the "0.00" number
// format every shown and written value goes through.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "model/spacecraft_definition.h"
#include "output/number_format.h"

namespace corvane {
namespace {

// One parameterised row: the channel index, the raw reading (0 to 255 in every row here) and the
// value CalibrateSample must return for it within 1e-9.
struct CalibrationCase {
    int channel;
    // Worked example for channel 1: raw 100 gives 4.878499e-5·100² − 5.247935e-5·100 − 0.007146611
    // = 0.4878499 − 0.005247935 − 0.007146611 ≈ 0.475455, the quadratic the expected column spells
    // out.
    int raw;
    // The rows for channels 2, 4, 5 and 6 fit straight lines: channel 2 falls 0.6051 per count
    // from 101.05, so raw 255 gives 101.05 − 154.3005 = −53.2505, and channel 6 rises 0.05 per
    // count, so raw 3 gives 0.15.
    double expected;
};

class CalibrationTest : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(CalibrationTest, ConvertsRawReadingToEngineeringUnits)
{
    const CalibrationCase& c = GetParam();
    // The 1e-9 tolerance absorbs differences in rounding between the hand-written expressions and
    // the order in which CalibrateSample evaluates its polynomial. The streamed channel and raw
    // values identify the failing row.
    EXPECT_NEAR(CalibrateSample(c.channel, c.raw), c.expected, 1e-9)
        << "channel " << c.channel << " raw " << c.raw;
}

// Expected values worked out by hand from each channel's polynomial.
INSTANTIATE_TEST_SUITE_P(AllChannels, CalibrationTest,
                         ::testing::Values(
                             // Channel 0 has no sensor behind it: always 0.
                             CalibrationCase{0, 0, 0.0}, CalibrationCase{0, 128, 0.0},
                             CalibrationCase{0, 255, 0.0}, CalibrationCase{1, 0, -0.007146611},
                             CalibrationCase{1, 100, 0.4878499 - 0.005247935 - 0.007146611},
                             CalibrationCase{1, 255,
                                             4.878499e-5 * 65025 - 5.247935e-5 * 255 - 0.007146611},
                             CalibrationCase{2, 0, 101.05}, CalibrationCase{2, 100, 40.54},
                             CalibrationCase{2, 255, -53.2505}, CalibrationCase{3, 0, -0.0291},
                             CalibrationCase{3, 128, 1.8567496}, CalibrationCase{4, 200, 6.1},
                             CalibrationCase{4, 255, 7.7775}, CalibrationCase{5, 200, 7.82},
                             CalibrationCase{5, 1, 0.0391}, CalibrationCase{6, 255, 12.75},
                             CalibrationCase{6, 3, 0.15}));

// Names must be exactly 19 characters, trailing spaces included, because the table header and the
// "Name : value" summary lines print them as they are. Units are compared byte for byte.
TEST(CalibrationTest, TableNamesAndUnitsArePaddedWindows1252Texts)
{
    const auto& table = DefaultChannelTable();
    // Seven initialisers fill the array, one per channel, in channel order.
    const char* const names[kChannelCount] = {
        "+10V Battery Bus   ", "Battery Charge Reg ", "Base Temp          ", "PSK RF Out         ",
        "+5V RX Bus         ", "+8.5V RX Bus       ", "+10V RX Bus        "};
    // The literal is split because "\xB0C" would be read as a single hex escape that swallows the
    // C. Joined, the pieces give one 0xB0 byte followed by C.
    const char* const units[kChannelCount] = {"V",
                                              "mA",
                                              "\xB0"
                                              "C",
                                              "W",
                                              "V",
                                              "V",
                                              "V"};
    for (int c = 0; c < kChannelCount; ++c) {
        EXPECT_EQ(table[c].Name, names[c]) << "channel " << c;
        // The separate length check pins the padded width, so a name that loses or gains a
        // trailing space fails with a clear message.
        EXPECT_EQ(table[c].Name.size(), 19u) << "channel " << c;
        EXPECT_EQ(table[c].Unit, units[c]) << "channel " << c;
    }
}

// One formatting row: an input double and the exact text FormatFixed2 must produce with '.' as the
// separator.
struct FormatCase {
    double value;
    const char* expected;
};

class FixedTwoDecimalsTest : public ::testing::TestWithParam<FormatCase> {};

// Rounding works in two steps. The value is first cut to 15 significant digits, then rounded half
// away from zero to two decimals. Plain binary rounding would turn 2.675 (stored just below it)
// into 2.67; the 15-digit step restores 2.675, which then gives 2.68.
TEST_P(FixedTwoDecimalsTest, RoundsHalfAwayFromZeroAfterFifteenDigits)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatFixed2(c.value, '.'), c.expected) << "value " << c.value;
}

// 1234567890123456789.0 shows the 15-digit step on large values: the digits past the fifteenth
// become zeros, giving 1234567890123460000.00. 0.994999 is not a half, so it stays at 0.99.
INSTANTIATE_TEST_SUITE_P(
    Values, FixedTwoDecimalsTest,
    ::testing::Values(
        // Halves that binary doubles hold just below .5: the 15 digits restore them.
        FormatCase{1.525, "1.53"}, FormatCase{70.795, "70.80"}, FormatCase{2.675, "2.68"},
        FormatCase{0.995, "1.00"}, FormatCase{9.995, "10.00"}, FormatCase{-9.995, "-10.00"},
        FormatCase{0.005, "0.01"}, FormatCase{-0.005, "-0.01"}, FormatCase{99.999, "100.00"},
        FormatCase{1.8567496, "1.86"}, FormatCase{-0.0071, "-0.01"}, FormatCase{101.05, "101.05"},
        // Halves a double holds exactly round away from zero too.
        FormatCase{0.125, "0.13"}, FormatCase{-0.125, "-0.13"}, FormatCase{2.5, "2.50"},
        FormatCase{40.54, "40.54"}, FormatCase{21.5, "21.50"}, FormatCase{0.994999, "0.99"},
        // Values that round to zero never carry a minus sign.
        FormatCase{0.0, "0.00"}, FormatCase{-0.0, "0.00"}, FormatCase{-0.004, "0.00"},
        FormatCase{-0.0017, "0.00"}, FormatCase{1e-300, "0.00"}, FormatCase{-1e-300, "0.00"},
        // Large values keep every integer digit and no thousands separator.
        FormatCase{123456789.125, "123456789.13"}, FormatCase{-65535.0, "-65535.00"},
        FormatCase{1e20, "100000000000000000000.00"},
        FormatCase{1234567890123456789.0, "1234567890123460000.00"}));

// These values come from the calibration. Channel 2 raw 167 is 101.05 − 0.6051·167 = −0.0017,
// which rounds to zero and so carries no sign.
TEST(FixedTwoDecimalsTest, CalibratedValuesNearZeroKeepNoMinusSign)
{
    // Base temperature raw 167 is -0.0017 °C: shown as 0.00, not -0.00.
    EXPECT_EQ(FormatFixed2(CalibrateSample(2, 167), '.'), "0.00");
    // Raw 168 is 101.05 − 101.6568 = −0.6068, so the minus sign stays and the text is −0.61.
    EXPECT_EQ(FormatFixed2(CalibrateSample(2, 168), '.'), "-0.61");
    // Channel 1 raw 0 is −0.007146611. That lies past −0.005, so it rounds away from zero to
    // −0.01.
    EXPECT_EQ(FormatFixed2(CalibrateSample(1, 0), '.'), "-0.01");
}

TEST(FixedTwoDecimalsTest, UsesTheGivenDecimalSeparator)
{
    // The separator argument replaces only the decimal point; no grouping separator is added to
    // the integer part, as −1234,50 shows.
    EXPECT_EQ(FormatFixed2(1.525, ','), "1,53");
    EXPECT_EQ(FormatFixed2(-1234.5, ','), "-1234,50");
    // AppendFixed2 adds to the end of an existing string and keeps the "x=" prefix.
    std::string appended = "x=";
    AppendFixed2(appended, 0.5, '.');
    EXPECT_EQ(appended, "x=0.50");
}

TEST(LocaleDecimalSeparatorTest, IsThePointInTheCLocale)
{
    // setlocale with nullptr only queries the current locale. The result is copied into a
    // std::string because a later setlocale call may overwrite the returned buffer.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(LocaleDecimalSeparator(), '.');
    // Restoring the saved locale keeps later tests independent of this one. EXPECT_EQ does not
    // abort the test, so the restore runs even when the check fails.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(LocaleDecimalSeparatorTest, FollowsALocaleWithADecimalComma)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Locale names vary between systems, so several spellings of comma-decimal locales are tried.
    // The first one that setlocale accepts is used.
    const char* const commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"};
    bool found = false;
    for (const char* name : commaLocales) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            found = true;
            break;
        }
    }
    if (!found) {
        // Each failed setlocale call leaves the locale unchanged, so skipping here needs no
        // restore.
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    EXPECT_EQ(LocaleDecimalSeparator(), ',');
    std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
}  // namespace corvane
