// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/twips.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace corvane {
namespace {

// Used when the application has no primary screen.
constexpr double kFallbackDpi = 96.0;

double LogicalDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchX() : kFallbackDpi;
}

}  // namespace

int TwipsToPixels(int twips)
{
    // Rounds to the nearest pixel, and each call asks for the screen's DPI again. For example, at
    // 96 DPI, 1440 twips give 96 pixels and 120 twips give 8.
    return static_cast<int>(std::lround(twips * LogicalDpi() / kTwipsPerInch));
}

QRect TwipRect(int left, int top, int width, int height)
{
    // Each value is rounded on its own, so a rectangle's right edge can be a pixel away from the
    // rounded sum of left and width in twips.
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

QSize TwipSize(int width, int height) { return {TwipsToPixels(width), TwipsToPixels(height)}; }

void PlaceAt(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(TwipRect(left, top, width, height));
}

}  // namespace corvane
