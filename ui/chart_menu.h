// The "Chart" menu of the main window: a check box per channel, the EDAC
// count and the sixteen status bits (by their lamp captions) to add to or
// remove from the chart, and the choice between the sample and the time scale.
#pragma once

class QMenu;

namespace corvane {

class ChartSelection;
class Form1;

// Appends the menu to the menu bar of `form`.
QMenu* BuildChartMenu(Form1& form, ChartSelection& selection);

}  // namespace corvane
