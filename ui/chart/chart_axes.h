// SPDX-License-Identifier: GPL-3.0-or-later
// ChartAxes: the axes of the operator's chart.
//
// The x axis reads sample numbers, labelled with the texts the window gives
// them and only as many as fit side by side, no two neighbours alike, or
// UTC instants, named with the date while the view stays within one day.
// Every unit reads on a value axis of its own, the EDAC count on one too:
// in a fixed order (the channels' units in channel order, then EDAC) the
// first axis stands on the left of the plot, the second on the right, the
// third left of the first, and so on; with more than one series each axis
// names what it reads. Status bits are drawn in a lane of their own above
// the plot, sharing its x axis, with one row per bit named by its caption.
// A value axis is fitted to its series' values, and takes in the limit
// lines drawn on it that lie near them.
#pragma once

#include <qcustomplot.h>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

#include "ui/chart/chart_catalogue.h"
#include "ui/chart/chart_limit_lines.h"

namespace corvane {

class SampleLabelTicker;

class ChartAxes {
public:
    // What each value axis reads, as the axis names it ("[V]", "EDAC").
    using UnitsOfAxes = std::map<QCPAxis*, QStringList>;

    // Works on the axes of `plot`, for the series of `catalogue` and the
    // lines of `limits`.
    ChartAxes(QCustomPlot& plot, ChartCatalogue& catalogue, const ChartLimitLines& limits);
    ~ChartAxes();
    ChartAxes(const ChartAxes&) = delete;
    ChartAxes& operator=(const ChartAxes&) = delete;

    // labelOf(i) labels sample number i on the sample scale; it is asked only
    // for the numbers that get a visible label.
    void SetSampleLabels(std::function<QString(int)> labelOf);
    // The ticker of `scale` on the x axis.
    void UseTicker(ChartScale scale);
    // The labels on the x axis, in order, as the user reads them.
    QStringList VisibleLabels() const;
    // Names the time scale's axis after the shown key range.
    void UpdateTimeAxisLabel();

    // Puts every series on the value axis of its unit, or in the lane.
    void AssignValueAxes();
    const UnitsOfAxes& Units() const { return unitsOfAxis_; }
    // The value axes in use, in their fixed order.
    const std::vector<QCPAxis*>& ValueAxes() const { return shownAxes_; }
    // The status-bit lane; nullptr while no bit is charted.
    QCPAxisRect* Lane() const { return laneShown_ ? lane_ : nullptr; }
    // The row captions of the lane, top down.
    QStringList LaneCaptions() const;
    // Gives the lane its height for the chart's present height.
    void SizeLane();

    // Fits every value axis to all points of its series.
    void FitValues();
    // Fits every value axis to the points within the shown key range.
    void FitValuesToShownKeys();
    // Fits the value axes that read other units than in `before` to the
    // points within the shown key range; the others keep their ranges.
    void KeepOrFitValues(const UnitsOfAxes& before);

private:
    void SetUpAxes();
    void SetUpLane();
    QCPAxis* ValueAxis(std::size_t place);
    void ShowLane(bool shown);
    void FillLane();
    void SetInteractionAxes();
    void FitValueAxis(QCPAxis* axis, const QCPRange& keys);

    QCustomPlot& plot_;
    ChartCatalogue& catalogue_;
    const ChartLimitLines& limits_;
    QSharedPointer<SampleLabelTicker> sampleTicker_;
    // Every value axis made so far, by place: left, right, left, ...
    std::vector<QCPAxis*> valueAxes_;
    std::vector<QCPAxis*> shownAxes_;
    UnitsOfAxes unitsOfAxis_;
    QCPAxisRect* lane_ = nullptr;
    QCPLayoutGrid* laneRow_ = nullptr;
    bool laneShown_ = false;
};

}  // namespace corvane
