// SPDX-License-Identifier: GPL-3.0-or-later
// The live sources by name, as both front ends take them: "tcp:HOST:PORT",
// "serial:DEVICE[:BAUD]", "follow:FILE" and "-" (standard input), and the
// init text of a serial TNC written with backslash escapes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "io/byte_source.h"

namespace corvane {

enum class LiveSourceKind { Tcp, Serial, Follow, StandardInput };

inline constexpr std::string_view kTcpPrefix = "tcp:";
inline constexpr std::string_view kSerialPrefix = "serial:";
inline constexpr std::string_view kFollowPrefix = "follow:";
inline constexpr std::string_view kStandardInputSource = "-";

// What only a serial port uses.
struct SerialOptions {
    std::vector<std::uint8_t> InitBytes;
    bool KissExitOnClose = false;
};

// The kind `text` names by its prefix; nullopt for none.
std::optional<LiveSourceKind> LiveSourceKindOf(std::string_view text);

// The source `text` names; nullptr when it names none or its address is
// not valid.
std::unique_ptr<ByteSource> MakeLiveSource(std::string_view text, const SerialOptions& serial = {});

// "KISS ON\r" as bytes: \r, \n, \t, \\ and \xHH are replaced; nullopt for
// any other escape or a lone backslash at the end.
std::optional<std::vector<std::uint8_t>> UnescapeInitText(std::string_view text);
// Those escapes as the front ends list them when an init text has another.
inline constexpr std::string_view kInitTextEscapes = "\\r, \\n, \\t, \\\\ and \\xHH";

}  // namespace corvane
