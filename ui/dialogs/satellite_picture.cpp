// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/satellite_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <array>

namespace corvane {
namespace {

// The picture is drawn on a 100 x 180 grid and scaled to the widget.
constexpr qreal kGridWidth = 100.0;
// Every drawing function below works in these grid units; paintEvent scales them to the widget.
constexpr qreal kGridHeight = 180.0;

void DrawSky(QPainter& painter)
{
    // The gradient runs from top to bottom over the full grid height, dark at the top and lighter
    // below.
    QLinearGradient sky(0, 0, 0, kGridHeight);
    sky.setColorAt(0.0, QColor(0x0B, 0x16, 0x3A));
    sky.setColorAt(1.0, QColor(0x2C, 0x4A, 0x7A));
    painter.fillRect(QRectF(0, 0, kGridWidth, kGridHeight), sky);
    // With no pen, the stars are filled dots without outlines.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xFF, 0xE0));
    constexpr std::array<QPointF, 9> kStars{
        {{8, 10}, {30, 6}, {88, 14}, {70, 40}, {12, 58}, {92, 70}, {50, 96}, {20, 110}, {80, 118}}};
    for (const QPointF& star : kStars) {
        // The radius is in grid units, so the stars grow and shrink with the widget.
        painter.drawEllipse(star, 0.9, 0.9);
    }
}

// A box-shaped microsatellite with four whip antennas.
void DrawSatellite(QPainter& painter)
{
    // save and restore keep this translation and rotation from reaching the drawings that come
    // later.
    painter.save();
    painter.translate(50, 38);
    painter.rotate(-15);
    painter.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1.2));
    // The antennas are drawn before the body, so the body covers their inner ends.
    for (const QPointF& tip :
         {QPointF(-22, -18), QPointF(22, -18), QPointF(-22, 18), QPointF(22, 18)}) {
        painter.drawLine(QPointF(0, 0), tip);
    }
    painter.setPen(QPen(Qt::black, 0.8));
    painter.setBrush(QColor(0x1F, 0x3F, 0x8F));
    painter.drawRect(QRectF(-11, -11, 22, 22));
    painter.setPen(QPen(QColor(0x8F, 0xA8, 0xE0), 0.6));
    // Lines at x = -6, 0 and 6, together with the horizontal line at y = 0, split the body into
    // panels.
    for (qreal x = -6; x <= 6; x += 6) {
        painter.drawLine(QPointF(x, -11), QPointF(x, 11));
    }
    painter.drawLine(QPointF(-11, 0), QPointF(11, 0));
    painter.restore();
}

// Radio waves from the satellite down to the ground station.
void DrawWaves(QPainter& painter)
{
    painter.setPen(QPen(QColor(0x7F, 0xFF, 0x7F), 1.0, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        // The radii 10, 18 and 26 give three arcs with a common centre at (40, 112).
        const qreal radius = 10.0 + 8.0 * k;
        // Qt gives angles in sixteenths of a degree, counted anticlockwise from three o'clock.
        // Each arc runs from 40 to 140 degrees, so the arcs bow upward towards the satellite.
        painter.drawArc(QRectF(40 - radius, 112 - radius, 2 * radius, 2 * radius), 40 * 16,
                        100 * 16);
    }
}

// A Yagi antenna on a mast, pointing up at the satellite.
void DrawYagi(QPainter& painter)
{
    painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 2.0));
    // The mast runs from the ground up to (40, 128), where the antenna's boom is attached.
    painter.drawLine(QPointF(40, 178), QPointF(40, 128));
    painter.save();
    painter.translate(40, 128);
    // With y pointing down, rotating by -60 turns the boom up and to the right, towards the
    // satellite.
    painter.rotate(-60);
    painter.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1.4));
    painter.drawLine(QPointF(-8, 0), QPointF(34, 0));
    for (int k = 0; k < 6; ++k) {
        // The elements sit at x = -4, 3, 10, 17, 24 and 31, and their half-lengths shrink from 9
        // to 5.
        const qreal x = -4 + 7.0 * k;
        const qreal half = 9.0 - 0.8 * k;
        painter.drawLine(QPointF(x, -half), QPointF(x, half));
    }
    painter.restore();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x40, 0x20));
    // The ground strip covers the bottom 8 units and is drawn last, so it hides the foot of the
    // mast at y 172 to 178.
    painter.drawRect(QRectF(0, 172, kGridWidth, 8));
}

}  // namespace

void SatellitePicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The x and y scales are independent, so the picture stretches to the widget's shape. For
    // example, a 126 × 225 widget gives factors of 1.26 and 1.25.
    painter.scale(width() / kGridWidth, height() / kGridHeight);
    // The order of calls sets the layering: sky first, then waves, satellite and antenna on top.
    DrawSky(painter);
    DrawWaves(painter);
    DrawSatellite(painter);
    DrawYagi(painter);
}

}  // namespace corvane
