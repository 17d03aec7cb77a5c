// SPDX-License-Identifier: GPL-3.0-or-later
// What a live session in the window does about limits and quiet channels:
// the operator's program for each limit event, when a channel counts as
// stale, and whether a change to red is a desktop notification.
#pragma once

#include <QString>

#include "runs/stale_channels.h"

namespace corvane {

struct AlarmSettings {
    QString OnLimitProgram;  // empty for none
    double StaleAfterSeconds = kDefaultStaleAfterSeconds;
    bool NotifyRed = true;
};

}  // namespace corvane
