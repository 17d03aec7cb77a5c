// SPDX-License-Identifier: GPL-3.0-or-later
// The colours and fonts of Corvane's windows, named once so every window
// uses the same ones.
#pragma once

#include <QColor>
#include <QFont>

class QLineEdit;
class QWidget;

namespace corvane {

// Colours as RGB.
inline constexpr QRgb kTimestampTextColour = 0x0000C0;
inline constexpr QRgb kUnselectedValueColour = 0xFFFFFF;
// A value held from an earlier record.
inline constexpr QRgb kHeldValueColour = 0x808080;
inline constexpr QRgb kSelectedValueColour = 0xFFFFC0;
inline constexpr QRgb kLampOnColour = 0x00FF00;
inline constexpr QRgb kLampOffColour = 0xFF0000;
inline constexpr QRgb kLampNoStatusColour = 0x808080;
inline constexpr QRgb kLampUnsetColour = 0x000000;
inline constexpr QRgb kProductNameColour = 0x004000;
inline constexpr QRgb kLinkColour = 0x0000FF;

inline constexpr double kSmallPointSize = 8.25;
inline constexpr double kLargePointSize = 9.75;
inline constexpr double kTitlePointSize = 13.5;

// MS Sans Serif where it exists, else the closest sans-serif system font.
QFont SansFont(double pointSize, bool bold = false);
// A Courier-style fixed-pitch font.
QFont CourierFont(double pointSize);

// Background and text colour of a text box.
void SetBoxColours(QLineEdit* box, const QColor& background, const QColor& text);
// The system's button-face colour, the background of the window's read-only boxes.
QColor ButtonFace(const QWidget* widget);

}  // namespace corvane
