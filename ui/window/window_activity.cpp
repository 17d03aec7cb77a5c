// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/window_activity.h"

namespace corvane {

QString WaitText(const QString& what, WindowActivity activity)
{
    // Idle gives an empty text, so callers can read an empty result as nothing to wait for. The
    // last return covers values outside the enum.
    switch (activity) {
        case WindowActivity::Idle: return {};
        case WindowActivity::FileRun: return what + " waits: a log is being decoded";
        case WindowActivity::Live:
            return what + " waits: a live session is running (File, Disconnect)";
    }
    return {};
}

}  // namespace corvane
