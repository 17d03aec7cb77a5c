// SPDX-License-Identifier: GPL-3.0-or-later
// The colours every chart of the program draws with: its series, one after
// another, and its limit lines.
#pragma once

#include <QColor>
#include <array>
#include <cstddef>

namespace corvane {

// The first colour is the one the chart of a single channel always had.
inline constexpr std::array<QRgb, 10> kSeriesColours{0x209FDF, 0xD62728, 0x2CA02C, 0xFF7F0E,
                                                     0x9467BD, 0x8C564B, 0xE377C2, 0x7F7F7F,
                                                     0xBCBD22, 0x17BECF};

inline QColor SeriesColour(std::size_t k)
{
    return QColor::fromRgb(kSeriesColours[k % kSeriesColours.size()]);
}

// The chart's background is white whatever the window's scheme; these
// middle tones read on it as well as on a dark one, and a dashed line of
// two pixels keeps them apart from a series of a like colour.
inline constexpr QRgb kYellowLimitLine = 0xD4A000;
inline constexpr QRgb kRedLimitLine = 0xE02020;
inline constexpr double kLimitLineWidth = 2.0;

}  // namespace corvane
