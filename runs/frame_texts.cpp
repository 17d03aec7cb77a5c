// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/frame_texts.h"

#include <algorithm>

namespace corvane {

// Linear search of kReasonTexts by reason; a reason with no entry, FrameReason::None among them,
// gets an empty view rather than a failure.
std::string_view ReasonText(FrameReason reason)
{
    const auto at = std::find_if(kReasonTexts.begin(), kReasonTexts.end(),
                                 [&](const FrameReasonText& r) { return r.Reason == reason; });
    return at == kReasonTexts.end() ? std::string_view() : at->Text;
}

}  // namespace corvane
