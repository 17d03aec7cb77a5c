// SPDX-License-Identifier: GPL-3.0-or-later
// The timestamp frame a live session writes before a frame when the stream
// dates nothing itself: command 0x09 and the arrival time as eight bytes of
// big-endian Unix milliseconds, KISS-escaped and framed by FENDs.
#pragma once

#include <cstdint>
#include <vector>

namespace corvane {

std::vector<std::uint8_t> ArrivalStampFrame(std::int64_t arrivalMs);

}  // namespace corvane
