// SPDX-License-Identifier: GPL-3.0-or-later
// ChartReadOut: the point of the operator's chart nearest the mouse, marked
// and named with its series, value and unit, sample number and timestamp.
// The label gives a channel's value with the digits of the record boxes;
// the chart's tool tip gives the value in full while a point is read out.
#pragma once

#include <qcustomplot.h>
#include <QPointF>
#include <QString>
#include <functional>

#include "ui/chart/chart_catalogue.h"

namespace corvane {

class ChartReadOut {
public:
    // Reads out the graphs of `catalogue` within the axis rect of `plot`.
    ChartReadOut(QCustomPlot& plot, const ChartCatalogue& catalogue);

    // Reads out the point nearest `pos`, or nothing when none is near.
    void ShowNearest(const QPointF& pos);
    void Hide();
    // Empty while nothing is read out.
    QString Text() const { return text_; }
    // Calls `draw` with the read-out hidden.
    void DrawWithout(const std::function<void()>& draw);

private:
    void ShowText(int series, int point);

    QCustomPlot& plot_;
    const ChartCatalogue& catalogue_;
    QCPItemTracer* mark_ = nullptr;
    QCPItemText* label_ = nullptr;
    QString text_;
};

}  // namespace corvane
