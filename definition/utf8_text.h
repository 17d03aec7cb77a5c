// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8, the encoding of definition files: strict decoding of one
// character, which characters count as controls, and for messages the name
// of a character and the line and column (in characters, from 1) of a byte
// offset, as an editor counts them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Decodes the character at byte `i` and moves `i` past it. Nothing, with
// `i` left where it was, for a malformed sequence: cut short, overlong, a
// surrogate or beyond U+10FFFF.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& i);

// C0 and C1 controls and DEL.
bool IsControlCharacter(char32_t codePoint);

// "U+00B0", as messages name a character.
std::string UnicodeName(char32_t codePoint);

struct TextPosition {
    int Line = 1;
    int Column = 1;
};

// Lines end at line feeds; an offset past the end is the end.
TextPosition PositionOf(std::string_view text, std::size_t offset);

}  // namespace corvane
