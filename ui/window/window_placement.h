// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a top-level window where the user left it: its position and size
// go into the user's settings store whenever it is hidden or closed, and
// come back when a window of the same object name is built again.
#pragma once

class QWidget;

namespace corvane {

// Call once the window is built, before it is first shown.
void KeepWindowPlacement(QWidget* window);

}  // namespace corvane
