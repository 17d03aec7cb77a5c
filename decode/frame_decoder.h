// SPDX-License-Identifier: GPL-3.0-or-later
// Turns one collected frame into telemetry: timestamp frames date what
// follows, data frames add a calibrated sample, PACSAT -> MBLCTL status frames
// add an EDAC count and two status bytes. Everything else is read and ignored,
// and the verdict says why.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "decode/frame_verdict.h"
#include "decode/kiss_frame_reader.h"
#include "model/telemetry_store.h"

namespace corvane {

// The command byte of a timestamp frame.
inline constexpr std::uint8_t kTimestampCommand = 0x09;

// What a decoding carries from frame to frame besides the store.
struct DecodeState {
    TimestampRef CurrentTimestamp;  // the latest timestamp frame's
    bool Truncated = false;         // a frame was dropped because a table was full
    // The current limit state of each channel and of the EDAC count.
    std::array<LimitPersistence, kChannelCount + 1> Limits{};
};

// Decodes the frame in `frame` into `store` and returns the facts, reason,
// record, stale positions and timestamp of its verdict. `endOfStream` is true
// for a frame that the end of the stream cut off: it writes into the current
// record instead of opening a new one.
FrameVerdict DecodeFrame(TelemetryStore& store, const KissFrameReader& frame, DecodeState& state,
                         bool endOfStream);

// Where a timestamp frame's time stands, in positions from 1 (the command
// byte). The text after a 0xF0 can be empty: then Last is First - 1.
struct TimestampPlace {
    TimestampForm Form = TimestampForm::None;
    int Pid = 0;  // AfterPid: the 0xF0's position
    int First = 0;
    int Last = 0;
    std::uint64_t InstantMs = 0;  // Binary: the value
};

// The place of the time in a timestamp frame's `content` (command byte
// first, through its last position). `closing` is the byte the reader holds
// at the position after the content, which the search for the 0xF0 reaches
// too: the closing FEND, or a byte of an earlier frame where the end of the
// stream cut the frame off.
TimestampPlace LocateTimestamp(std::span<const std::uint8_t> content, std::uint8_t closing);

// Why the frame (command byte first) is no status frame: the first of its
// addresses that is not a status frame's ("source PACSAT-1, not PACSAT"),
// or that it is too short for them; empty when both addresses are right.
std::string NotStatusFrameDetail(std::span<const std::uint8_t> frame);

// An AX.25 address character: the byte shifted right `count` times.
char AddressChar(std::uint8_t b, int count);

}  // namespace corvane
