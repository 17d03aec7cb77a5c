// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1252, the one-byte code page of every text Corvane reads and
// writes ("°" is 0xB0), to and from UTF-8 for the window and JSON.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

std::string Cp1252ToUtf8(std::string_view bytes);
// Cp1252ToUtf8 onto the end of `out`, for writers that reuse one buffer.
void AppendCp1252AsUtf8(std::string& out, std::string_view bytes);

// The Unicode code points of Windows-1252 text, for comparing texts in
// the order of their characters.
std::u32string Cp1252CodePoints(std::string_view bytes);

// UTF-8 text with every control character (C0, DEL and C1) replaced by
// '?': text from the air or a file, fit for a line of a log or an
// environment variable, where a newline could forge a line.
std::string WithoutControlCharacters(std::string_view utf8);

// Characters without a Windows-1252 byte become '?'; malformed UTF-8
// sequences too.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace corvane
