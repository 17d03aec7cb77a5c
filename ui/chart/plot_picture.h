// SPDX-License-Identifier: GPL-3.0-or-later
// A chart saved as a picture: PNG, SVG or PDF by the file's suffix, in the
// chart's size, with a title row above it that the chart on screen does
// not have. Every chart of the program saves its pictures this way.
#pragma once

#include <QString>

class QCustomPlot;

namespace corvane {

// False when the file could not be written; an empty title adds no row.
bool SavePlotPicture(QCustomPlot& plot, const QString& path, const QString& title);

}  // namespace corvane
