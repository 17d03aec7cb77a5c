// SPDX-License-Identifier: GPL-3.0-or-later
// ChartAxes: the axes of the operator's chart.
//
// The x axis reads sample numbers, labelled with the texts the window gives
// them and only as many as fit side by side, or UTC instants, named with
// the date while the view stays within one day. Series read their values
// by unit: with more than one series the first unit reads on the left
// axis, a second on the right, further ones on whichever fits them best,
// and each axis names the units it reads.
#pragma once

#include <qcustomplot.h>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

#include "ui/chart/chart_catalogue.h"

namespace corvane {

class SampleLabelTicker;

class ChartAxes {
public:
    // The units each value axis reads, as the axis names them.
    using UnitsOfAxes = std::map<QCPAxis*, QStringList>;

    // Works on the axes of `plot`, for the series of `catalogue`.
    ChartAxes(QCustomPlot& plot, ChartCatalogue& catalogue);

    // labelOf(i) labels sample number i on the sample scale; it is asked only
    // for the numbers that get a visible label.
    void SetSampleLabels(std::function<QString(int)> labelOf);
    // The ticker of `scale` on the x axis.
    void UseTicker(ChartScale scale);
    // The labels on the x axis, in order, as the user reads them.
    QStringList VisibleLabels() const;
    // Names the time scale's axis after the shown key range.
    void UpdateTimeAxisLabel();

    // Puts every series on the value axis of its unit.
    void AssignValueAxes();
    const UnitsOfAxes& Units() const { return unitsOfAxis_; }
    // Fits every value axis to all points of its series.
    void FitValues();
    // Fits every value axis to the points within the shown key range.
    void FitValuesToShownKeys();
    // Fits the value axes that read other units than in `before` to the
    // points within the shown key range; the others keep their ranges.
    void KeepOrFitValues(const UnitsOfAxes& before);

private:
    void SetUpAxes();
    void FitValueAxis(QCPAxis* axis, const QCPRange& keys);

    QCustomPlot& plot_;
    ChartCatalogue& catalogue_;
    QSharedPointer<SampleLabelTicker> sampleTicker_;
    UnitsOfAxes unitsOfAxis_;
};

}  // namespace corvane
