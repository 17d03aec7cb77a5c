// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/close_on_escape.h"

#include <QShortcut>
#include <QWidget>

namespace corvane {

// Escape closes `window` through the same close() a title bar's button calls; each call adds one
// more shortcut.
void CloseOnEscape(QWidget* window)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    // In the window context, Escape fires from any focused child of `window`, but never while
    // another top-level window has focus.
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

}  // namespace corvane
