// SPDX-License-Identifier: GPL-3.0-or-later
// A live source as one value, its settings: its kind and what that kind
// needs. Both command lines name a source as text ("tcp:HOST:PORT",
// "serial:DEVICE[:BAUD]", "follow:FILE", "-" for standard input); that text
// is read here into settings, or into what is wrong with it, and settings
// are written back as that text. Also the init text of a serial TNC,
// written with backslash escapes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

enum class LiveSourceKind { Tcp, Serial, Follow, StandardInput };

inline constexpr int kLargestTcpPort = 65535;
// The rate of a serial port whose text names none.
inline constexpr int kDefaultBaudRate = 9600;

struct LiveSourceSpec {
    LiveSourceKind Kind = LiveSourceKind::StandardInput;
    // A KISS TCP server.
    std::string Host;
    int Port = 0;
    // A serial TNC.
    std::string Device;
    int BaudRate = kDefaultBaudRate;
    std::vector<std::uint8_t> InitBytes;  // sent after every open
    bool KissExitOnClose = false;         // C0 FF C0 when the session closes the port
    // A log still being written.
    std::string Path;

    bool operator==(const LiveSourceSpec&) const = default;
};

enum class LiveSourceProblem {
    NotASource,           // no kind of source starts so
    MissingHost,          // "tcp::8001"
    BadPort,              // missing, not a number, or not 1 to 65535
    MissingDevice,        // "serial:" or "serial::9600"
    BadBaudRate,          // not a number
    UnsupportedBaudRate,  // a number the port cannot be set to
    MissingPath,          // "follow:"
};

struct LiveSourceError {
    LiveSourceProblem Problem = LiveSourceProblem::NotASource;
    long long BaudRate = 0;  // the rate asked for, with UnsupportedBaudRate

    bool operator==(const LiveSourceError&) const = default;
};

using LiveSourceParse = std::variant<LiveSourceSpec, LiveSourceError>;

// The source `text` names, without init bytes or KISS exit; a TCP host may
// be written in brackets ("tcp:[::1]:8001").
LiveSourceParse ParseLiveSource(std::string_view text);
// The text that names `settings`, as ParseLiveSource() reads it back.
std::string LiveSourceText(const LiveSourceSpec& settings);

// "KISS ON\r" as bytes: \r, \n, \t, \\ and \xHH are replaced; nullopt for
// any other escape or a lone backslash at the end.
std::optional<std::vector<std::uint8_t>> UnescapeInitText(std::string_view text);
// Those escapes as the front ends list them when an init text has another.
inline constexpr std::string_view kInitTextEscapes = "\\r, \\n, \\t, \\\\ and \\xHH";

}  // namespace corvane
