// SPDX-License-Identifier: GPL-3.0-or-later
// Turns one collected frame into telemetry: timestamp frames date what
// follows, data frames add a calibrated sample, PACSAT -> MBLCTL status frames
// add an EDAC count and two status bytes. Everything else is read and ignored,
// and the verdict says why.
#pragma once

#include <cstdint>

#include "decode/frame_verdict.h"
#include "decode/kiss_frame_reader.h"
#include "model/telemetry_store.h"

namespace corvane {

// The command byte of a timestamp frame.
inline constexpr std::uint8_t kTimestampCommand = 0x09;

// What a decoding carries from frame to frame besides the store.
struct DecodeState {
    TextRef CurrentTimestamp;  // text of the latest timestamp frame
    bool Truncated = false;    // a frame was dropped because a table was full
};

// Decodes the frame in `frame` into `store` and returns the facts, reason,
// record, stale positions and timestamp of its verdict. `endOfStream` is true
// for a frame that the end of the stream cut off: it writes into the current
// record instead of opening a new one.
FrameVerdict DecodeFrame(TelemetryStore& store, const KissFrameReader& frame, DecodeState& state,
                         bool endOfStream);

// An AX.25 address character: the byte shifted right `count` times.
char AddressChar(std::uint8_t b, int count);

}  // namespace corvane
