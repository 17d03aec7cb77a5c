// SPDX-License-Identifier: GPL-3.0-or-later
// Writing Corvane's text files: whole files replaced only by a complete new
// one, and lines appended to an existing one. Every line ends with CR LF.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

inline constexpr std::string_view kLineEnd = "\r\n";

// Writes `content` to a temporary file in the same folder and renames it
// over `path`, so a failure leaves the old file as it was. False on failure,
// with errno holding the operating system's reason.
bool ReplaceFile(const std::string& path, std::string_view content);

// Appends `content` to the existing file at `path`. False on failure.
bool AppendToFile(const std::string& path, std::string_view content);

}  // namespace corvane
