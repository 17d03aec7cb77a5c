// SPDX-License-Identifier: GPL-3.0-or-later
// Where the fields stand in the frames the decoder reads, and how it reads
// the EDAC count. Positions count from 1 at the KISS command byte, as the
// frame reader counts them; a field's place is its first and last position.
// Views that show a frame's fields take them from here.
#pragma once

#include <cstdint>

namespace corvane {

struct FieldPlace {
    int First;
    int Last;
};

inline constexpr int kCommandPos = 1;

// The two-address header as status and timestamp frames have it.
inline constexpr int kCallSignLength = 6;
inline constexpr FieldPlace kDestinationPlace{2, 7};
inline constexpr FieldPlace kDestinationSsidPlace{8, 8};
inline constexpr FieldPlace kSourcePlace{9, 14};
inline constexpr FieldPlace kSourceSsidPlace{15, 15};
inline constexpr FieldPlace kControlPlace{16, 16};
inline constexpr FieldPlace kPidPlace{17, 17};
static_assert(kDestinationPlace.Last - kDestinationPlace.First + 1 == kCallSignLength);
static_assert(kSourcePlace.Last - kSourcePlace.First + 1 == kCallSignLength);

// The addresses of a status frame, both with SSID 0.
inline constexpr const char* kStatusDestinationCall = "MBLCTL";
inline constexpr const char* kStatusSourceCall = "PACSAT";

// The status frame's EDAC count and status bytes stand at positions 18 to 21.
inline constexpr int kStatusFieldsFirst = 18;
inline constexpr int kStatusFieldsLast = 21;
inline constexpr FieldPlace kEdacPlace{kStatusFieldsFirst, kStatusFieldsFirst + 1};
inline constexpr int kStatus1Pos = kStatusFieldsFirst + 2;
inline constexpr int kStatus2Pos = kStatusFieldsFirst + 3;
static_assert(kStatus2Pos == kStatusFieldsLast);

// A data frame: the command byte, the channel and the raw reading.
inline constexpr int kDataFrameLength = 3;
inline constexpr int kChannelPos = 2;
inline constexpr int kRawPos = 3;

// The EDAC count, high byte first.
constexpr int EdacCount(std::uint8_t high, std::uint8_t low) { return 256 * high + low; }

}  // namespace corvane
