// SPDX-License-Identifier: GPL-3.0-or-later
// The AX.25 header of a KISS data frame, read the way packet analysers show
// it: destination and source calls ("PFS3-11"), and the PID when the frame
// carries one. A pure function of the frame's bytes, for every view of a frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace corvane {

struct Ax25Header {
    std::string Destination;
    std::string Source;
    std::optional<std::uint8_t> Pid;  // only I and UI frames carry a PID byte
};

// `frame` is the unescaped KISS frame, command byte first. Nothing when it is
// no AX.25 frame: a command other than data, too short for two addresses and
// a control byte, or address bytes whose extension bits AX.25 would not set
// (0 everywhere but the last address's SSID byte).
std::optional<Ax25Header> ReadAx25Header(std::span<const std::uint8_t> frame);

}  // namespace corvane
