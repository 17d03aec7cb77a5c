// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1252, the code page of the model's texts: the Unicode characters
// of the bytes 0x80..0x9F, and the byte, if there is one, of a Unicode
// character. Every other byte is the character of its own value.
#pragma once

#include <array>
#include <optional>

namespace corvane {

// Code points of the bytes 0x80..0x9F; the five bytes the code page leaves
// unassigned stand for the C1 controls of the same value, as Windows has it.
inline constexpr std::array<char32_t, 32> kWindows1252From0x80{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of `codePoint`, or nothing for a character outside the code page.
std::optional<char> Windows1252Byte(char32_t codePoint);

}  // namespace corvane
