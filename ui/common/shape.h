// SPDX-License-Identifier: GPL-3.0-or-later
// Shape: a rectangle with a solid fill and a thin black border, the status
// lamps of the record view.
#pragma once

#include <QColor>
#include <QWidget>

namespace corvane {

class Shape : public QWidget {
    Q_OBJECT
public:
    explicit Shape(QWidget* parent = nullptr);

    void SetFillColour(const QColor& colour);
    QColor FillColour() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
};

}  // namespace corvane
