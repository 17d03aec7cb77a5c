// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON writer of the reports against nlohmann::json's dump with
// error_handler_t::replace, which wrote them before they were streamed: the
// same value must come out as the same bytes, escapes, replacement
// characters and digits alike.
#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "model/cp1252.h"
#include "model/spacecraft_definition.h"

namespace corvane {
namespace {

using json = nlohmann::json;

// The reference output is compact, keeps non-ASCII as raw UTF-8 and replaces invalid UTF-8 with
// U+FFFD. Every test here requires the writer to produce exactly these bytes, enclosing quotes
// included.
std::string Dumped(const json& value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Starts from an empty string, so the result is the writer's output alone, with its opening and
// closing quotes.
std::string WrittenString(std::string_view text)
{
    std::string out;
    AppendJsonString(out, text);
    return out;
}

std::string WrittenDouble(double number)
{
    std::string out;
    AppendJsonDouble(out, number);
    return out;
}

// Bytes where UTF-8 changes its mind: the escape limits, the quote and the
// backslash, and both ends of every lead and continuation range.
const std::vector<unsigned char> kBoundaryBytes{
    0x00, 0x08, 0x0B, 0x1F, 0x20, '"',  '\\', 'A',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
    0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF,
};

TEST(JsonTextTest, TrickyStringsAreWrittenAsNlohmannDumpsThem)
{
    // The NUL case uses the length constructor with 12 bytes, since a literal would stop at the
    // NUL. The invalid cases test where a bad sequence ends and how many replacement characters it
    // yields. They cover overlong forms, a UTF-16 surrogate, code points past U+10FFFF, bytes that
    // never lead, a lead followed by another lead, and sequences cut off by the end of the string.
    const std::vector<std::string> cases{
        "",
        "plain ASCII, a slash / and braces {}",
        "quote \" and backslash \\",
        std::string("NUL \0 inside", 12),
        "\b\t\n\f\r and the other controls \x01\x0b\x1b\x1f",
        "DEL \x7f",
        "degree \xC2\xB0, euro \xE2\x82\xAC, satellite \xF0\x9F\x9B\xB0",
        "lone continuations \x80 and \xBF",
        "overlong \xC0\xAF \xC1\xBF \xE0\x80\xAF \xF0\x80\x80\xAF",
        "surrogate \xED\xA0\x80",
        "past U+10FFFF \xF4\x90\x80\x80 and \xF5\x80\x80\x80",
        "never a lead \xF8\xFE\xFF",
        "lead after lead \xC3\xC3\xA9",
        "\xE1\x80\x41 broken at the third byte",
        "cut at the end \xE2\x82",
        "cut at the end \xF0\x9F\x93",
        "largest \xF4\x8F\xBF\xBF and smallest four-byte \xF0\x90\x80\x80",
    };
    for (const std::string& text : cases) {
        EXPECT_EQ(WrittenString(text), Dumped(text));
    }
}

TEST(JsonTextTest, EveryStringOfUpToTwoBytesIsWrittenAsNlohmannDumpsIt)
{
    // Covers all 256 one-byte and 65,536 two-byte strings. ASSERT stops at the first mismatch
    // instead of reporting thousands.
    for (unsigned first = 0; first < 256; ++first) {
        const std::string one(1, static_cast<char>(first));
        ASSERT_EQ(WrittenString(one), Dumped(one));
        for (unsigned second = 0; second < 256; ++second) {
            const std::string two{static_cast<char>(first), static_cast<char>(second)};
            ASSERT_EQ(WrittenString(two), Dumped(two));
        }
    }
}

TEST(JsonTextTest, RandomStringsOfBoundaryBytesAreWrittenAsNlohmannDumpsThem)
{
    constexpr int kStrings = 20000;
    constexpr int kLongest = 12;
    // The fixed seed produces the same failing string on every run. Strings are 1 to 12 bytes
    // long, drawn from kBoundaryBytes.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<std::size_t> pick(0, kBoundaryBytes.size() - 1);
    std::uniform_int_distribution<int> length(1, kLongest);
    for (int s = 0; s < kStrings; ++s) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += static_cast<char>(kBoundaryBytes[pick(random)]);
        }
        ASSERT_EQ(WrittenString(text), Dumped(text));
    }
}

TEST(JsonTextTest, Cp1252TextIsWrittenAsTheDumpOfItsUtf8)
{
    // All 256 byte values in order, so every Windows-1252 byte, including 0x80 and the control
    // bytes, passes through the converter.
    std::string everyByte;
    for (unsigned byte = 0; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    const std::vector<std::string> cases{"", "Time 2026-12-13 11:23:17.512 UTC",
                                         "23\xB0"
                                         "C \x80 \"\\",
                                         everyByte};
    for (const std::string& text : cases) {
        std::string written;
        AppendJsonCp1252String(written, text);
        // The expected text is converted to UTF-8 first and then dumped. AppendJsonCp1252String
        // must give the same bytes in its single call.
        EXPECT_EQ(written, Dumped(Cp1252ToUtf8(text)));
    }
}

TEST(JsonTextTest, DoublesAreWrittenAsNlohmannDumpsThem)
{
    using limits = std::numeric_limits<double>;
    // Cases cover signed zero, integral values, very small and very large magnitudes, and
    // 9007199254740993.0, which rounds to 2^53. They also cover the extreme finite and subnormal
    // doubles, plus the infinities and NaN, which nlohmann dumps as null.
    const std::vector<double> cases{
        0.0,
        -0.0,
        25.0,
        -25.0,
        1.0,
        0.1,
        0.78542930836,
        23.5972,
        1.0 / 3,
        -273.15,
        1e-4,
        1e-5,
        1.5e-5,
        0.00012345,
        123456789012345.0,
        1e15,
        1e16,
        1e17,
        1e21,
        1e300,
        -1e-300,
        9007199254740993.0,
        limits::max(),
        limits::lowest(),
        limits::min(),
        limits::denorm_min(),
        limits::infinity(),
        -limits::infinity(),
        limits::quiet_NaN(),
    };
    for (const double number : cases) {
        // Streaming the number adds it to the failure message.
        EXPECT_EQ(WrittenDouble(number), Dumped(number)) << number;
    }
}

// Grisu2 digits differ from the shortest ones for about one double in a
// thousand: enough draws meet such doubles. The second pass writes some
// from the texts the writer remembers, and some that others displaced.
TEST(JsonTextTest, RandomDoublesOfEveryMagnitudeAreWrittenAsNlohmannDumpsThem)
{
    constexpr int kDoubles = 100000;
    std::mt19937_64 random(20261213);
    std::vector<double> numbers;
    for (int n = 0; n < kDoubles; ++n) {
        // Reinterpreting 64 random bits reaches every sign and exponent, including subnormals,
        // infinities and NaNs.
        numbers.push_back(std::bit_cast<double>(random()));
    }
    // Both passes see the same numbers in the same order.
    for (int pass = 0; pass < 2; ++pass) {
        for (const double number : numbers) {
            ASSERT_EQ(WrittenDouble(number), Dumped(number)) << number;
        }
    }
}

// The values the reports are made of, each written again as records and
// reports repeat it.
TEST(JsonTextTest, CalibratedValuesAreWrittenAsNlohmannDumpsThem)
{
    // Raw readings 0 to 255 on each of the kChannelCount channels; a failure names the channel and
    // the reading.
    constexpr int kRawReadings = 256;
    for (int pass = 0; pass < 2; ++pass) {
        for (int channel = 0; channel < kChannelCount; ++channel) {
            for (int raw = 0; raw < kRawReadings; ++raw) {
                const double value = CalibrateSample(channel, raw);
                ASSERT_EQ(WrittenDouble(value), Dumped(value)) << channel << ' ' << raw;
            }
        }
    }
}

TEST(JsonTextTest, IntegersAreWrittenAsNlohmannDumpsThem)
{
    // A generic lambda, instantiated for each integer type passed, so each width makes its own
    // AppendJsonInteger call with that type.
    const auto expectSame = [](auto number) {
        std::string written;
        AppendJsonInteger(written, number);
        EXPECT_EQ(written, Dumped(number));
    };
    expectSame(std::int16_t{0});
    expectSame(std::numeric_limits<std::int16_t>::min());
    expectSame(std::numeric_limits<std::int16_t>::max());
    expectSame(std::int32_t{-300});
    // The int64 minimum has no positive counterpart in int64, and the uint64 maximum is the
    // longest unsigned value at 20 digits.
    expectSame(std::numeric_limits<std::int64_t>::min());
    expectSame(std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace corvane
