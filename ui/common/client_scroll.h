// SPDX-License-Identifier: GPL-3.0-or-later
// ClientScroll: shows a ClientArea whole at the area's default size, lets
// it take the extra room of a larger window, and scrolls it in a window
// smaller than that, so no control is cut or squeezed.
#pragma once

#include <QScrollArea>

namespace corvane {

class ClientArea;

class ClientScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit ClientScroll(ClientArea* area, QWidget* parent = nullptr);

    // The area's default size: the window opens at it.
    QSize sizeHint() const override;
    // The smallest the window lets itself be made: room for a few controls.
    QSize minimumSizeHint() const override;
};

}  // namespace corvane
