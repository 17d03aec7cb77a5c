// SPDX-License-Identifier: GPL-3.0-or-later
// The two status bytes as the window shows them: each byte's frame title
// and its eight lamp captions, from the top lamp (bit 7) down. The lamps,
// the chart's status-bit series and the "Chart" menu all name them from
// here.
#pragma once

#include <array>

namespace corvane {

inline constexpr int kStatusLampCount = 8;
inline constexpr int kStatusByteCount = 2;

struct StatusByteCaptions {
    const char* Title;
    std::array<const char*, kStatusLampCount> Lamps;
};

inline constexpr std::array<StatusByteCaptions, kStatusByteCount> kStatusCaptions{{
    {"Status 1",
     {"Time Out", "Valid Command RX", "Scanning RX", "reserved", "reserved", "RX Channel selected",
      "RX Channel selected", "RX Channel selected"}},
    {"Status 2",
     {"Watchdog", "TX allowed", "TX selected (0-1)", "Invalid CMD Code", "TX Status",
      "SCC Overrun Error", "CRC Error", "TLM in progress"}},
}};

// The captions of status byte `byte` (1 or 2).
constexpr const StatusByteCaptions& CaptionsOfStatusByte(int byte)
{
    return kStatusCaptions[static_cast<std::size_t>(byte - 1)];
}

}  // namespace corvane
