// SPDX-License-Identifier: GPL-3.0-or-later
// The window's words for limit states, and the colours of their marks.
#pragma once

#include <QRgb>
#include <QString>

#include "model/limit_state.h"

namespace corvane {

// "within limits", "above the red limit" ...
QString LimitStateWords(LimitState state);
QRgb LimitStateColour(LimitState state);
bool IsRed(LimitState state);

}  // namespace corvane
