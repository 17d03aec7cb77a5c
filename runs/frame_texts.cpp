// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/frame_texts.h"

namespace corvane {

std::string_view ReasonText(FrameReason reason)
{
    switch (reason) {
        case FrameReason::Empty: return "empty";
        case FrameReason::NotStatusFrame: return "not a status frame";
        case FrameReason::ChannelOutOfRange: return "channel out of range";
        case FrameReason::None: break;
    }
    return {};
}

}  // namespace corvane
