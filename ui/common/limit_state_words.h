// SPDX-License-Identifier: GPL-3.0-or-later
// The words the window gives a limit state: its short name, as a list of
// limit events shows it ("yellow low"), and what it says of a value shown
// beside it ("below the yellow limit"); and the colour of its mark.
#pragma once

#include <QRgb>
#include <QString>

#include "model/limit_state.h"

namespace corvane {

QString LimitStateName(LimitState state);
QString LimitStatePhrase(LimitState state);
// The colour of a state's mark beside a value.
QRgb LimitStateColour(LimitState state);

}  // namespace corvane
