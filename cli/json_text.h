// SPDX-License-Identifier: GPL-3.0-or-later
// JSON values appended to a text piece by piece, byte for byte as
// nlohmann::json's compact dump with error_handler_t::replace writes them:
// the reports stream their thousands of records this way instead of building
// a document first, and their output stays what it was when they did.
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <limits>
#include <string>
#include <string_view>

namespace corvane {

// `text` in quotes, with quotes, backslashes and control characters escaped
// and other characters as they are. Each malformed UTF-8 sequence becomes
// one U+FFFD: a path from the command line need not be UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

// Windows-1252 text as a JSON string of its UTF-8 form.
void AppendJsonCp1252String(std::string& out, std::string_view text);

// The shortest digits that read back as `number`, always with a fraction or
// an exponent (25.0, 1e-05); null when it is not finite.
void AppendJsonDouble(std::string& out, double number);

void AppendJsonInteger(std::string& out, std::integral auto number)
{
    std::array<char, std::numeric_limits<decltype(number)>::digits10 + 2> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    out.append(digits.data(), end);
}

void AppendJsonBool(std::string& out, bool value);

}  // namespace corvane
