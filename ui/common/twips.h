// SPDX-License-Identifier: GPL-3.0-or-later
// Window geometry is given in twips (1440 per inch); these helpers turn it
// into pixels at the screen's logical DPI, so the layout keeps its
// proportions whatever the screen's scaling.
#pragma once

class QRect;
class QSize;
class QWidget;

namespace corvane {

inline constexpr double kTwipsPerInch = 1440.0;

int TwipsToPixels(int twips);
QRect TwipRect(int left, int top, int width, int height);
QSize TwipSize(int width, int height);

// Places `widget` in its parent's coordinates.
void PlaceAt(QWidget* widget, int left, int top, int width, int height);

}  // namespace corvane
