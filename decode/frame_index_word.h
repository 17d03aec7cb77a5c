// SPDX-License-Identifier: GPL-3.0-or-later
// The 8-byte word the frame index keeps for every frame: the low half of
// the frame's offset, its length, facts, reason, stale position, the escape
// state at its start, and whether it went to a record.
#pragma once

#include <cstdint>

#include "decode/frame_verdict.h"
#include "decode/kiss_frame_reader.h"
#include "model/telemetry_store.h"

namespace corvane::frame_word {

// The fields of a frame's word, from its lowest bit up.
inline constexpr int kOffsetBits = 32;
inline constexpr int kLengthShift = kOffsetBits;
inline constexpr int kLengthBits = 10;
inline constexpr int kFactsShift = kLengthShift + kLengthBits;
inline constexpr int kFactsBits = 6;
inline constexpr int kReasonShift = kFactsShift + kFactsBits;
inline constexpr int kReasonBits = 2;
inline constexpr int kStaleShift = kReasonShift + kReasonBits;
inline constexpr int kStaleBits = 3;
inline constexpr int kEscapeShift = kStaleShift + kStaleBits;
inline constexpr int kHasRecordShift = kEscapeShift + 1;

constexpr std::uint64_t Mask(int bits) { return (std::uint64_t{1} << bits) - 1; }

static_assert(kFrameCapacity <= Mask(kLengthBits), "a frame's length fits its field");
static_assert(kFactTooLong <= Mask(kFactsBits), "every fact fits the facts field");
static_assert(kReasonCount <= Mask(kReasonBits) + 1, "every reason fits its field");
static_assert(kHasRecordShift < 64, "a frame's fields fit one word");
static_assert(kTableCapacity <= UINT16_MAX, "a record number fits its field");

// A status frame reads beyond its content from one of positions 18..21 or
// not at all: 0 for not at all, else 1 + the position's place among them.
inline std::uint64_t StaleCode(int staleFrom)
{
    return staleFrom == 0 ? 0 : static_cast<std::uint64_t>(staleFrom - kStatusFieldsFirst + 1);
}

inline std::uint8_t StaleFromCode(std::uint64_t code)
{
    return code == 0 ? 0 : static_cast<std::uint8_t>(kStatusFieldsFirst + code - 1);
}

inline std::uint64_t Packed(const FrameVerdict& verdict)
{
    return (verdict.Offset & Mask(kOffsetBits)) |
           static_cast<std::uint64_t>(verdict.Length) << kLengthShift |
           std::uint64_t{verdict.Facts} << kFactsShift |
           static_cast<std::uint64_t>(verdict.Reason) << kReasonShift |
           StaleCode(verdict.StaleFrom) << kStaleShift |
           std::uint64_t{verdict.EscapeAtStart} << kEscapeShift |
           std::uint64_t{verdict.Record != 0} << kHasRecordShift;
}

inline std::uint64_t Field(std::uint64_t word, int shift, int bits)
{
    return word >> shift & Mask(bits);
}

}  // namespace corvane::frame_word
