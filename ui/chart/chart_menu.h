// SPDX-License-Identifier: GPL-3.0-or-later
// The "Chart" menu of the main window: a check box per channel, the EDAC
// count and the sixteen status bits (by their lamp captions) to add to or
// remove from the chart, the choice between the sample and the time scale,
// the full view and a fit of the values to the shown points, and the exports
// of the chart as shown and of the shown points.
#pragma once

#include <functional>
#include <string>

class QMenu;
class QMenuBar;

namespace corvane {

class ChartSelection;

// Told the file-system path of an export that could not be written.
using CannotWriteReport = std::function<void(const std::string& path)>;

// Appends the menu to `bar`.
QMenu* BuildChartMenu(QMenuBar& bar, ChartSelection& selection, CannotWriteReport cannotWrite);

}  // namespace corvane
