// SPDX-License-Identifier: GPL-3.0-or-later
// ChartLimitLines: the limits of the charted series as dashed lines across
// the plot, each on the value axis its series reads on: yellow for the
// yellow limits, red for the red ones. Series that read on one axis share
// the lines of equal limits. While they are hidden no line is drawn.
#pragma once

#include <qcustomplot.h>
#include <vector>

#include "ui/chart/chart_catalogue.h"

namespace corvane {

class ChartLimitLines {
public:
    // Draws into `plot`, for the series of `catalogue`.
    ChartLimitLines(QCustomPlot& plot, const ChartCatalogue& catalogue);

    void SetShown(bool shown);
    // Draws the lines anew for the series as their graphs now stand on the
    // value axes.
    void Place();
    // The limits drawn on `axis`.
    std::vector<double> ValuesOn(const QCPAxis* axis) const;
    const std::vector<QCPItemLine*>& Lines() const { return lines_; }

private:
    void Clear();
    void AddLine(QCPAxis* axis, double value, const QColor& colour);

    QCustomPlot& plot_;
    const ChartCatalogue& catalogue_;
    bool shown_ = true;
    std::vector<QCPItemLine*> lines_;
};

}  // namespace corvane
