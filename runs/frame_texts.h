// SPDX-License-Identifier: GPL-3.0-or-later
// The words a frame's verdict is shown in, the same in the batch command's
// frame list and the window's frame inspector: each fact, in the order a
// report lists them, and each reason a frame did nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "decode/frame_verdict.h"

namespace corvane {

struct FactText {
    FrameFact Fact;
    std::string_view Text;
};

// Every fact with its word, in report order.
inline constexpr std::array<FactText, 6> kFactTexts{{
    {kFactTimestamp, "timestamp"},
    {kFactStatus, "status"},
    {kFactData, "data"},
    {kFactCutOff, "cut off"},
    {kFactTableFull, "table full"},
    {kFactTooLong, "too long"},
}};

struct FrameReasonText {
    FrameReason Reason;
    std::string_view Text;
};

// Every reason a frame did nothing, with its words.
inline constexpr std::array<FrameReasonText, 3> kReasonTexts{{
    {FrameReason::Empty, "empty"},
    {FrameReason::NotStatusFrame, "not a status frame"},
    {FrameReason::ChannelOutOfRange, "channel out of range"},
}};

// The reason's words; empty for FrameReason::None.
std::string_view ReasonText(FrameReason reason);

}  // namespace corvane
