// SPDX-License-Identifier: GPL-3.0-or-later
// The "Chart" menu of the main window: a check box per channel, the EDAC
// count and the sixteen status bits (by their lamp captions) to add to or
// remove from the chart, the choice between the sample and the time scale,
// the full view and a fit of the values to the shown points, and the exports
// of the chart as shown and of the shown points.
#pragma once

class QMenu;

namespace corvane {

class ChartSelection;
class Form1;

// Appends the menu to the menu bar of `form`.
QMenu* BuildChartMenu(Form1& form, ChartSelection& selection);

}  // namespace corvane
