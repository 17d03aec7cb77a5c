// SPDX-License-Identifier: GPL-3.0-or-later
// The two status bytes as the window shows them: each byte's frame title.
// The lamps' captions are the spacecraft definition's labels.
#pragma once

#include <array>

namespace corvane {

inline constexpr int kStatusLampCount = 8;
inline constexpr int kStatusByteCount = 2;

struct StatusByteCaptions {
    const char* Title;
};

inline constexpr std::array<StatusByteCaptions, kStatusByteCount> kStatusCaptions{{
    {"Status 1"},
    {"Status 2"},
}};

// The captions of status byte `byte` (1 or 2).
constexpr const StatusByteCaptions& CaptionsOfStatusByte(int byte)
{
    return kStatusCaptions[static_cast<std::size_t>(byte - 1)];
}

}  // namespace corvane
