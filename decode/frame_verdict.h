// SPDX-License-Identifier: GPL-3.0-or-later
// What the decoder did with one frame: the facts (a frame can do several
// things at once), or why it did nothing, and where the frame stood.
#pragma once

#include <cstdint>

#include "decode/frame_layout.h"
#include "model/telemetry_store.h"

namespace corvane {

// Bits of FrameVerdict::Facts, in the order a report lists them.
enum FrameFact : std::uint8_t {
    kFactTimestamp = 1 << 0,  // counted as a timestamp frame
    kFactStatus = 1 << 1,     // counted as a status frame (or would have been: table full)
    kFactData = 1 << 2,       // counted as a data frame (or would have been: table full)
    kFactCutOff = 1 << 3,     // the end of the stream cut the frame off
    kFactTableFull = 1 << 4,  // not counted: the table it needed was full
    kFactTooLong = 1 << 5,    // needed more than 512 positions
};
inline constexpr std::uint8_t kFactCounted = kFactTimestamp | kFactStatus | kFactData;

// Why a frame did nothing; only given when no counting fact is set.
enum class FrameReason : std::uint8_t {
    None,
    Empty,              // nothing between its FENDs
    NotStatusFrame,     // command byte and addresses not those of a status frame
    ChannelOutOfRange,  // data-frame shape with a channel of 7 or more
};
inline constexpr int kReasonCount = 4;  // FrameReason values, None included

struct FrameVerdict {
    std::uint64_t Offset = 0;             // of the FEND that opened the frame
    int Length = 0;                       // positions used, the command byte included
    const std::uint8_t* Bytes = nullptr;  // the unescaped frame: Bytes[0] is the command byte
    std::uint8_t Facts = 0;
    FrameReason Reason = FrameReason::None;
    bool EscapeAtStart = false;  // an escape of an earlier frame was pending at the opening FEND
    std::int16_t Record = 0;     // the record a status or data frame went to; 0 for none
    // For a status frame shorter than 21 positions: the first of positions
    // 18..21 it read beyond its own content (stale bytes of earlier frames); 0 otherwise.
    int StaleFrom = 0;
    TimestampRef Timestamp;  // the current timestamp once the frame is decoded
    // For a data frame: channel and raw reading.
    std::uint8_t Channel = 0;
    std::uint8_t Raw = 0;
};

}  // namespace corvane
