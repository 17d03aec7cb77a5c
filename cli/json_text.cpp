// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_text.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "model/cp1252.h"

namespace corvane {
namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kFirstNonAscii = 0x80;
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr int kNibbleBits = 4;
constexpr unsigned char kNibbleMask = 0x0F;
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// The ASCII bytes that stand for themselves inside a JSON string; looked up
// rather than compared, as most of every text is made of them.
constexpr std::array<bool, 256> kStandsForItself = [] {
    std::array<bool, 256> table{};
    for (unsigned byte = kFirstPrintable; byte < kFirstNonAscii; ++byte) {
        table[byte] = byte != '"' && byte != '\\';
    }
    return table;
}();

// Where the run of bytes that stand for themselves, from `at`, ends.
std::size_t PlainAsciiEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && kStandsForItself[static_cast<unsigned char>(text[at])]) {
        ++at;
    }
    return at;
}

void AppendEscaped(std::string& out, unsigned char byte)
{
    out += '\\';
    switch (byte) {
        case '"': out += '"'; return;
        case '\\': out += '\\'; return;
        case '\b': out += 'b'; return;
        case '\t': out += 't'; return;
        case '\n': out += 'n'; return;
        case '\f': out += 'f'; return;
        case '\r': out += 'r'; return;
        default: break;
    }
    // The other controls by their number, in lowercase digits as nlohmann
    // writes them.
    out += "u00";
    out += kHexDigits[byte >> kNibbleBits];
    out += kHexDigits[byte & kNibbleMask];
}

// The quoted string: ASCII runs copied, ASCII that cannot stand escaped, and
// each byte from 0x80 up handed to `appendNonAscii`, which returns the
// position after what it took.
template <typename AppendNonAscii>
void AppendQuoted(std::string& out, std::string_view text, AppendNonAscii appendNonAscii)
{
    out += '"';
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t plainEnd = PlainAsciiEnd(text, at);
        out.append(text.substr(at, plainEnd - at));
        at = plainEnd;
        if (at == text.size()) {
            break;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= kFirstNonAscii) {
            at = appendNonAscii(out, text, at);
        } else {
            AppendEscaped(out, byte);
            ++at;
        }
    }
    out += '"';
}

// The well-formed UTF-8 sequences by their lead bytes: their length, and the
// range their second byte must fall in, narrower after some leads so that
// no overlong form, surrogate or code point past U+10FFFF passes. Every
// further byte is a plain continuation byte.
struct SequenceShape {
    unsigned char FirstLead;
    unsigned char LastLead;
    std::size_t Length;
    unsigned char SecondLow;
    unsigned char SecondHigh;
};

constexpr unsigned char kContinuationLow = 0x80;
constexpr unsigned char kContinuationHigh = 0xBF;

constexpr std::array<SequenceShape, 8> kWellFormedShapes{{
    {0xC2, 0xDF, 2, kContinuationLow, kContinuationHigh},
    {0xE0, 0xE0, 3, 0xA0, kContinuationHigh},
    {0xE1, 0xEC, 3, kContinuationLow, kContinuationHigh},
    {0xED, 0xED, 3, kContinuationLow, 0x9F},
    {0xEE, 0xEF, 3, kContinuationLow, kContinuationHigh},
    {0xF0, 0xF0, 4, 0x90, kContinuationHigh},
    {0xF1, 0xF3, 4, kContinuationLow, kContinuationHigh},
    {0xF4, 0xF4, 4, kContinuationLow, 0x8F},
}};

const SequenceShape* ShapeOf(unsigned char lead)
{
    for (const SequenceShape& shape : kWellFormedShapes) {
        if (lead >= shape.FirstLead && lead <= shape.LastLead) {
            return &shape;
        }
    }
    return nullptr;
}

bool Continues(const SequenceShape& shape, std::size_t position, unsigned char byte)
{
    return position == 1 ? byte >= shape.SecondLow && byte <= shape.SecondHigh
                         : byte >= kContinuationLow && byte <= kContinuationHigh;
}

// Copies the UTF-8 sequence at `at`, or writes one U+FFFD for its
// well-formed beginning where a byte breaks it off or the text ends first.
// The breaking byte is read again, as the start of what follows.
std::size_t AppendUtf8Sequence(std::string& out, std::string_view text, std::size_t at)
{
    const SequenceShape* shape = ShapeOf(static_cast<unsigned char>(text[at]));
    if (shape == nullptr) {
        out += kReplacementCharacter;
        return at + 1;
    }
    for (std::size_t position = 1; position < shape->Length; ++position) {
        const std::size_t next = at + position;
        if (next == text.size() ||
            !Continues(*shape, position, static_cast<unsigned char>(text[next]))) {
            out += kReplacementCharacter;
            return next;
        }
    }
    out.append(text.substr(at, shape->Length));
    return at + shape->Length;
}

// Windows-1252 bytes from 0x80 up are characters past the controls in
// UTF-8: none of them is escaped.
std::size_t AppendCp1252Byte(std::string& out, std::string_view text, std::size_t at)
{
    AppendCp1252AsUtf8(out, text.substr(at, 1));
    return at + 1;
}

// Room for the longest text of a double, "-2.2250738585072014e-308", and
// for the checks of room that nlohmann's formatter makes before it writes.
constexpr std::size_t kDoubleTextCapacity = 32;
// A double's place among the remembered ones: the top bits of its bits
// times the Fibonacci multiplier, which scatters near values over the table.
constexpr int kRememberedIndexBits = 11;
constexpr std::size_t kRememberedDoubles = std::size_t{1} << kRememberedIndexBits;
constexpr int kRememberedIndexShift = 64 - kRememberedIndexBits;
constexpr std::uint64_t kFibonacciMultiplier = 0x9E3779B97F4A7C15;

// The text of a double, remembered by its bits; length 0 while unused.
struct DoubleText {
    std::uint64_t Bits = 0;
    std::uint8_t Length = 0;
    std::array<char, kDoubleTextCapacity> Text{};
};

// nlohmann's own formatter, the one its dump calls: its Grisu2 digits are
// not always the ones std::to_chars picks, and no digit may change.
void Format(DoubleText& text, double number)
{
    char* const end =
        nlohmann::detail::to_chars(text.Text.data(), text.Text.data() + text.Text.size(), number);
    text.Length = static_cast<std::uint8_t>(end - text.Text.data());
}

// Telemetry values repeat: each channel's come from its 256 raw readings.
// The texts of recent doubles are kept, so that the digits of a value are
// found once, not again for every record and report that shows it.
const DoubleText& TextOf(double number)
{
    thread_local std::array<DoubleText, kRememberedDoubles> remembered;
    const auto bits = std::bit_cast<std::uint64_t>(number);
    DoubleText& text = remembered[(bits * kFibonacciMultiplier) >> kRememberedIndexShift];
    if (text.Length == 0 || text.Bits != bits) {
        text.Bits = bits;
        Format(text, number);
    }
    return text;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    AppendQuoted(out, text, AppendUtf8Sequence);
}

void AppendJsonCp1252String(std::string& out, std::string_view text)
{
    AppendQuoted(out, text, AppendCp1252Byte);
}

void AppendJsonDouble(std::string& out, double number)
{
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    const DoubleText& text = TextOf(number);
    out.append(text.Text.data(), text.Length);
}

void AppendJsonBool(std::string& out, bool value) { out += value ? "true" : "false"; }

}  // namespace corvane
