// SPDX-License-Identifier: GPL-3.0-or-later
// The value axes of ChannelChart: which unit reads on which side, and the
// value ranges that show every point.
#include <QStringList>
#include <algorithm>
#include <map>

#include "ui/chart/channel_chart.h"

namespace corvane {
namespace {

// The value axis keeps this share of its span free above and below, or one
// unit when all values are equal (as the chart of a single channel always did).
constexpr double kValueMarginFraction = 0.05;
constexpr double kFlatMargin = 1.0;

// Series share an axis by unit, named as the caption names it ("[V]"); the
// EDAC count and the status bits have no unit and keep to their own kind.
QString UnitGroup(const ChartSeries& series)
{
    if (!series.Unit.isEmpty()) {
        return "[" + series.Unit + "]";
    }
    return series.Steps ? QString("status bits") : series.Name;
}

struct ValueSpan {
    double low = 0;
    double high = 0;
    bool any = false;

    void Add(double value)
    {
        low = any ? std::min(low, value) : value;
        high = any ? std::max(high, value) : value;
        any = true;
    }
    void Add(const ValueSpan& other)
    {
        if (other.any) {
            Add(other.low);
            Add(other.high);
        }
    }
    double Size() const { return high - low; }
};

ValueSpan SpanOf(const ChartSeries& series)
{
    ValueSpan span;
    for (double value : series.Values) {
        span.Add(value);
    }
    return span;
}

// How much sharing an axis squeezes the two: the product of the factors by
// which each one's span shrinks on the shared span; 1 when they coincide.
double Growth(const ValueSpan& axis, const ValueSpan& unit)
{
    if (!axis.any || !unit.any) {
        return 1.0;
    }
    constexpr double kTinySpan = 1e-12;
    ValueSpan both = axis;
    both.Add(unit);
    const double shared = std::max(both.Size(), kTinySpan);
    return shared / std::max(axis.Size(), kTinySpan) * shared / std::max(unit.Size(), kTinySpan);
}

}  // namespace

// The first unit reads on the left, the second on the right; any further
// unit goes to the side whose span it stretches least.
void ChannelChart::AssignValueAxes()
{
    std::vector<QString> groups;
    std::map<QString, ValueSpan> spanOfGroup;
    for (const ChartSeries& series : series_) {
        const QString group = UnitGroup(series);
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
            groups.push_back(group);
        }
        spanOfGroup[group].Add(SpanOf(series));
    }
    std::map<QString, QCPAxis*> axisOfGroup;
    std::map<QCPAxis*, ValueSpan> spanOfAxis;
    std::map<QCPAxis*, QStringList>& groupsOfAxis = unitsOfAxis_;
    groupsOfAxis.clear();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const ValueSpan& span = spanOfGroup[groups[g]];
        QCPAxis* axis = g == 0 ? yAxis : g == 1 ? yAxis2 : nullptr;
        if (axis == nullptr) {
            axis =
                Growth(spanOfAxis[yAxis2], span) < Growth(spanOfAxis[yAxis], span) ? yAxis2 : yAxis;
        }
        axisOfGroup[groups[g]] = axis;
        spanOfAxis[axis].Add(span);
        groupsOfAxis[axis].append(groups[g]);
    }
    for (std::size_t i = 0; i < series_.size(); ++i) {
        graphs_[i]->setValueAxis(axisOfGroup[UnitGroup(series_[i])]);
        loneGraphs_[i]->setValueAxis(graphs_[i]->valueAxis());
    }
    const bool named = series_.size() > 1;
    yAxis->setLabel(named ? groupsOfAxis[yAxis].join(", ") : QString());
    yAxis2->setLabel(named ? groupsOfAxis[yAxis2].join(", ") : QString());
    yAxis2->setVisible(groups.size() > 1);
}

// Away from the full view an axis keeps the range the user gave it while it
// reads the same units; one that reads others is fitted to the shown points.
void ChannelChart::KeepOrFitValues(const std::map<QCPAxis*, QStringList>& groupsBefore)
{
    for (QCPAxis* axis : {yAxis, yAxis2}) {
        const auto before = groupsBefore.find(axis);
        const auto now = unitsOfAxis_.find(axis);
        const bool same = before != groupsBefore.end() && now != unitsOfAxis_.end() &&
                          before->second == now->second;
        if (!same) {
            FitValueAxis(axis, xAxis->range());
        }
    }
}

void ChannelChart::FitY()
{
    for (QCPAxis* axis : {yAxis, yAxis2}) {
        FitValueAxis(axis, xAxis->range());
    }
    replot(rpQueuedReplot);
}

void ChannelChart::FitValues()
{
    for (QCPAxis* axis : {yAxis, yAxis2}) {
        FitValueAxis(axis, QCPRange());
    }
}

// Fits `axis` to the values of its series, of the points within `keys`
// (all points when keys is empty).
void ChannelChart::FitValueAxis(QCPAxis* axis, const QCPRange& keys)
{
    ValueSpan span;
    for (const QCPGraph* graph : graphs_) {
        if (graph->valueAxis() != axis) {
            continue;
        }
        bool found = false;
        const QCPRange values = graph->getValueRange(found, QCP::sdBoth, keys);
        if (found) {
            span.Add(values.lower);
            span.Add(values.upper);
        }
    }
    if (!span.any) {
        axis->setRange(0.0, 1.0);
        return;
    }
    const double margin = span.high > span.low ? span.Size() * kValueMarginFraction : kFlatMargin;
    axis->setRange(span.low - margin, span.high + margin);
}

}  // namespace corvane
