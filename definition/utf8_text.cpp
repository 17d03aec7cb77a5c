// SPDX-License-Identifier: GPL-3.0-or-later
#include "definition/utf8_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace corvane {
namespace {

// A continuation byte has the bit pattern 10xxxxxx.
bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How many bytes follow a lead byte; nothing for a byte no sequence starts with.
std::optional<std::size_t> FollowingBytes(unsigned char lead)
{
    if (lead < 0x80) {
        return 0;
    }
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and leads from 0xF5 up would
    // go past U+10FFFF, so neither starts a sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 1;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 3;
    }
    return std::nullopt;
}

bool IsScalarValue(char32_t codePoint, std::size_t following)
{
    // The smallest code point each length may carry; smaller ones are overlong.
    constexpr std::array<char32_t, 4> kSmallest{0, 0x80, 0x800, 0x10000};
    constexpr char32_t kFirstSurrogate = 0xD800;
    constexpr char32_t kLastSurrogate = 0xDFFF;
    constexpr char32_t kLastCodePoint = 0x10FFFF;
    return codePoint >= kSmallest[following] && codePoint <= kLastCodePoint &&
           (codePoint < kFirstSurrogate || codePoint > kLastSurrogate);
}

}  // namespace

std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::optional<std::size_t> following = FollowingBytes(lead);
    // The whole sequence must fit in the text: a two-byte lead at the last index fails. The caller
    // must keep i below the text's size.
    if (!following || *following >= text.size() - i) {
        return std::nullopt;
    }
    // The lead byte's payload: the bits below its length marker.
    char32_t codePoint = *following == 0 ? lead : lead & (0x3Fu >> *following);
    for (std::size_t k = 1; k <= *following; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuationByte(byte)) {
            return std::nullopt;
        }
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
    }
    if (!IsScalarValue(codePoint, *following)) {
        return std::nullopt;
    }
    // i moves only when the whole sequence is valid.
    i += 1 + *following;
    return codePoint;
}

bool IsControlCharacter(char32_t codePoint)
{
    constexpr char32_t kFirstPrintable = 0x20;
    constexpr char32_t kDelete = 0x7F;
    constexpr char32_t kLastC1 = 0x9F;
    // C0 controls, DEL and C1 controls all count, so a tab or a line break in a value is refused
    // too.
    return codePoint < kFirstPrintable || (codePoint >= kDelete && codePoint <= kLastC1);
}

std::string UnicodeName(char32_t codePoint)
{
    // The buffer fits the longest result plus its terminator; %04X pads shorter values, so 0x9
    // becomes U+0009.
    std::array<char, sizeof "U+10FFFF"> name{};
    std::snprintf(name.data(), name.size(), "U+%04X", static_cast<unsigned>(codePoint));
    return name.data();
}

TextPosition PositionOf(std::string_view text, std::size_t offset)
{
    // An offset past the end is clamped to the text's length.
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    const std::size_t lastBreak = before.rfind('\n');
    const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    const std::string_view lineBefore = before.substr(lineStart);
    // Only non-continuation bytes are counted, so a character of several bytes moves the column by
    // one.
    const auto characters = std::count_if(lineBefore.begin(), lineBefore.end(), [](char c) {
        return !IsContinuationByte(static_cast<unsigned char>(c));
    });
    return {static_cast<int>(std::count(before.begin(), before.end(), '\n')) + 1,
            static_cast<int>(characters) + 1};
}

}  // namespace corvane
