// SPDX-License-Identifier: GPL-3.0-or-later
// The About window's picture, drawn in code: a small satellite over a
// ground-station Yagi antenna under a night sky.
#pragma once

#include <QWidget>

namespace corvane {

class SatellitePicture : public QWidget {
    Q_OBJECT
public:
    explicit SatellitePicture(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane
