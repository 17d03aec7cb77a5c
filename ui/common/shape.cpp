// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/shape.h"

#include <QPainter>

#include "ui/common/window_style.h"

namespace corvane {

// A new shape shows the unset lamp colour until SetFillColour gives it another.
Shape::Shape(QWidget* parent) : QWidget(parent), fill_(QColor::fromRgb(kLampUnsetColour)) {}

void Shape::SetFillColour(const QColor& colour)
{
    // An unchanged colour schedules no repaint, so setting the same colour again costs nothing.
    if (colour != fill_) {
        fill_ = colour;
        update();
    }
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(fill_);
    // The one-pixel pen draws on the rectangle's edge, so shrinking it by one on the right and
    // bottom keeps the whole border inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace corvane
