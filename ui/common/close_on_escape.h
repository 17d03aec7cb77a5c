// SPDX-License-Identifier: GPL-3.0-or-later
// Escape closes a secondary window, as it closes a dialog.
#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace corvane {

void CloseOnEscape(QWidget* window);

}  // namespace corvane
