// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window is busy with. Open, a drop and Connect begin only
// while it is idle; otherwise the status bar says what they wait for.
#pragma once

#include <QString>

namespace corvane {

enum class WindowActivity { Idle, FileRun, Live };

// How long the status bar says what a refused start waits for.
inline constexpr int kWaitTextTimeoutMs = 5000;

// "Connect waits: a log is being decoded"; empty while the window is idle.
QString WaitText(const QString& what, WindowActivity activity);

}  // namespace corvane
