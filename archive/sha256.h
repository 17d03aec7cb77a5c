// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 digests as lower-case hex, as sha256sum prints them: of bytes in
// memory, and of a file read in blocks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

std::string Sha256Hex(std::string_view bytes);
// nullopt when the file cannot be read.
std::optional<std::string> FileSha256Hex(const std::string& path);

}  // namespace corvane
