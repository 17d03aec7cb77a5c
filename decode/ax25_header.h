// SPDX-License-Identifier: GPL-3.0-or-later
// The AX.25 header of a KISS data frame, read the way packet analysers show
// it: destination and source calls ("PFS3-11"), and the PID when the frame
// carries one. A pure function of the frame's bytes, for every view of a
// frame; the texts are held in fixed buffers, so going through millions of
// frames allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace corvane {

// The fewest bytes of a frame with a header: the command byte, two
// addresses and the control byte. Shorter frames never have one.
inline constexpr std::size_t kMinAx25FrameLength = 16;

// The most bytes of a frame a header is read from: the command byte, ten
// addresses, the control byte and the PID.
inline constexpr std::size_t kMaxAx25HeaderLength = 1 + 10 * 7 + 2;

// The longest call text: six characters and "-15".
inline constexpr std::size_t kMaxCallTextLength = 9;

// A call's text held in place.
class CallText {
public:
    std::string_view View() const { return {chars_.data(), size_}; }
    void Append(char c) { chars_[size_++] = c; }

private:
    std::array<char, kMaxCallTextLength> chars_{};
    std::uint8_t size_ = 0;
};

struct Ax25HeaderFields {
    CallText Destination;
    CallText Source;
    std::optional<std::uint8_t> Pid;  // only I and UI frames carry a PID byte
};

// `frame` is the unescaped KISS frame, command byte first. Nothing when it is
// no AX.25 frame: a command other than data, too short for two addresses and
// a control byte, or address bytes whose extension bits AX.25 would not set
// (0 everywhere but the last address's SSID byte).
std::optional<Ax25HeaderFields> ReadAx25HeaderFields(std::span<const std::uint8_t> frame);

// Whether a frame's first bytes `start` hold everything the header is read
// from, through the PID's place: then every frame that begins with them has
// the header `start` has.
bool Ax25HeaderWithin(std::span<const std::uint8_t> start);

}  // namespace corvane
