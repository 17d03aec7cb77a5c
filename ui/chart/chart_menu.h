// SPDX-License-Identifier: GPL-3.0-or-later
// The "Chart" menu of the main window: a check box per channel, the EDAC
// count and the sixteen status bits (by their lamp captions) to add to or
// remove from the chart, the choice between the sample and the time scale,
// the limit lines (on unless the operator turned them off, kept for the next
// start), the full view and a fit of the values to the shown points, and the
// exports of the chart as shown and of the shown points.
//
// The export dialogs suggest the log's name in the log's folder. A picture's
// suffix (.png, .svg or .pdf, in any case) chooses its format; a name
// without a suffix takes the chosen filter's, and one with another suffix is
// refused with a message box and nothing written. A CSV table is written
// under any name, with ".csv" added to a name without a suffix.
#pragma once

#include <functional>
#include <string>

class QMenu;
class QMenuBar;

namespace corvane {

class ChartSelection;

// What the exports learn from the window, in file-system paths.
struct ChartExportContext {
    // The log the chart shows, whose name the exports suggest; empty while
    // there is none.
    std::function<std::string()> CurrentLog;
    // Told the path of an export that could not be written.
    std::function<void(const std::string& path)> CannotWrite;
};

// Appends the menu to `bar`.
QMenu* BuildChartMenu(QMenuBar& bar, ChartSelection& selection, ChartExportContext context);

}  // namespace corvane
