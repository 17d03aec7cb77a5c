// SPDX-License-Identifier: GPL-3.0-or-later
// KISS logs built from frame contents, the way a ground station's logger
// writes them, so a test states its input byte by byte.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts);
Bytes BytesOf(std::string_view text);

// One frame as it appears in a log: opening FEND, content with FEND and FESC
// escaped, closing FEND.
Bytes KissFrame(const Bytes& content);

// Content of a data frame: command 0x00, channel, raw reading.
Bytes DataContent(int channel, int raw);
Bytes DataFrame(int channel, int raw);

// An AX.25 address: six characters shifted left by one, then the SSID byte
// 0x60 | ssid << 1 | last.
Bytes Address(std::string_view call, int ssid, bool last);

struct StatusFields {
    int edac = 300;
    int status1 = 129;
    int status2 = 5;
    std::string destination = "MBLCTL";
    int destinationSsid = 0;
    std::string source = "PACSAT";
    int sourceSsid = 0;
    std::uint8_t command = 0x00;
    // A whole SSID byte in place of the one built from the SSID, for bit
    // patterns a well-behaved station never sends.
    std::optional<std::uint8_t> destinationSsidByte = std::nullopt;
    std::optional<std::uint8_t> sourceSsidByte = std::nullopt;
};
Bytes StatusContent(const StatusFields& fields = {});
Bytes StatusFrame(const StatusFields& fields = {});

// A logger's timestamp frame: command 0x09, a UI header with PID 0xF0, the text.
Bytes TimestampContent(std::string_view text, std::string_view destination = "TIME",
                       std::string_view source = "QX7ZB");
Bytes TimestampFrame(std::string_view text, std::string_view destination = "TIME",
                     std::string_view source = "QX7ZB");

}  // namespace corvane::testing
