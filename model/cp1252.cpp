// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/cp1252.h"

#include <array>
#include <cstdint>

#include "model/windows_1252.h"

namespace corvane {
namespace {

// Only bytes 0x80..0x9F go through the table; every other byte is its own code point, so 0x41
// gives U+0041.
char32_t CodePoint(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kWindows1252From0x80[byte - 0x80u] : char32_t{byte};
}

// One byte below U+0080, two below U+0800, else three: U+00B0 gives 0xC0|(0xB0>>6) = 0xC2, then
// 0x80|0x30 = 0xB0.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A character outside the code page is written as "?".
char ToCp1252(char32_t cp) { return Windows1252Byte(cp).value_or('?'); }

// Decodes one UTF-8 sequence at `i`, advancing it; U+FFFD when malformed.
char32_t NextCodePoint(std::string_view utf8, std::size_t& i)
{
    // The lead byte is consumed before it is classified, so even a malformed one moves i on and
    // the caller's loop always ends.
    const auto lead = static_cast<unsigned char>(utf8[i++]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07u;
    } else {
        // A stray continuation byte (10xxxxxx) or a lead of 0xF8 and up.
        return 0xFFFD;
    }
    for (; extra > 0; --extra) {
        // A short or broken sequence stops at the offending byte without consuming it, so that
        // byte is read again as a new lead.
        if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i++]) & 0x3Fu);
    }
    return cp;
}

constexpr char kControlReplacement = '?';

bool IsControlByte(unsigned char b) { return b < 0x20 || b == 0x7F; }

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    AppendCp1252AsUtf8(out, bytes);
    return out;
}

void AppendCp1252AsUtf8(std::string& out, std::string_view bytes)
{
    for (const char c : bytes) {
        AppendUtf8(out, CodePoint(static_cast<unsigned char>(c)));
    }
}

std::string Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        out += ToCp1252(NextCodePoint(utf8, i));
    }
    return out;
}

std::u32string Cp1252CodePoints(std::string_view bytes)
{
    std::u32string points;
    points.reserve(bytes.size());
    for (const char byte : bytes) {
        // One code point per byte, so the result is as long as the input.
        points += CodePoint(static_cast<unsigned char>(byte));
    }
    return points;
}

std::string WithoutControlCharacters(std::string_view utf8)
{
    constexpr unsigned char kC1Lead = 0xC2;
    constexpr unsigned char kC1First = 0x80;
    constexpr unsigned char kC1Last = 0x9F;
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // C1 controls U+0080..U+009F are encoded as 0xC2 then 0x80..0x9F; both bytes become one
        // '?', so 0xC2 0x85 gives "?".
        if (b == kC1Lead && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            if (next >= kC1First && next <= kC1Last) {
                out += kControlReplacement;
                ++i;
                continue;
            }
        }
        // C0 controls and DEL are single bytes below 0x80, which never occur inside a multi-byte
        // sequence, so every other byte passes unchanged.
        out += IsControlByte(b) ? kControlReplacement : utf8[i];
    }
    return out;
}

}  // namespace corvane
