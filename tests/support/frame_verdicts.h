// SPDX-License-Identifier: GPL-3.0-or-later
// Every frame's verdict of a decode from memory, kept with a copy of its
// bytes, so a test can state what the decoder did with each frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decode/frame_verdict.h"
#include "decode/telemetry_decoder.h"
#include "tests/support/kiss_log.h"

namespace corvane::testing {

struct SeenVerdict {
    FrameVerdict Verdict;  // Bytes points nowhere once the frame is gone
    Bytes Content;         // the unescaped frame, command byte first
    std::string Timestamp;
};

// Decodes `log` as one stream (Begin, Push, Finish) and collects the verdicts.
std::vector<SeenVerdict> DecodeVerdicts(TelemetryDecoder& decoder, const Bytes& log,
                                        TooLongFrame tooLong = TooLongFrame::EndsStream);

}  // namespace corvane::testing
