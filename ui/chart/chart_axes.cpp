// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_axes.h"

#include <QDateTime>
#include <algorithm>

#include "ui/chart/chart_tickers.h"
#include "ui/common/window_style.h"

namespace corvane {
namespace {

constexpr int kValueTickCount = 5;
constexpr int kValuePrecision = 2;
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

ChartAxes::ChartAxes(QCustomPlot& plot, ChartCatalogue& catalogue)
    : plot_(plot), catalogue_(catalogue), sampleTicker_(new SampleLabelTicker(plot.xAxis))
{
    SetUpAxes();
}

void ChartAxes::SetUpAxes()
{
    QCPAxis* keys = plot_.xAxis;
    keys->setTicker(sampleTicker_);
    keys->setTickLabelFont(SansFont(kSmallPointSize));
    keys->setLabelFont(SansFont(kSmallPointSize));
    for (QCPAxis* axis : {plot_.yAxis, plot_.yAxis2}) {
        axis->setTickLabelFont(SansFont(kSmallPointSize));
        axis->setLabelFont(SansFont(kSmallPointSize));
        axis->setNumberFormat("f");
        axis->setNumberPrecision(kValuePrecision);
        axis->ticker()->setTickCount(kValueTickCount);
    }
    plot_.yAxis2->setVisible(false);
}

void ChartAxes::SetSampleLabels(std::function<QString(int)> labelOf)
{
    sampleTicker_->SetLabels(std::move(labelOf));
}

void ChartAxes::UseTicker(ChartScale scale)
{
    if (scale == ChartScale::Time) {
        plot_.xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new UtcTicker));
        return;
    }
    sampleTicker_->SetLastNumber(catalogue_.LongestSeriesLength());
    plot_.xAxis->setTicker(sampleTicker_);
    plot_.xAxis->setLabel(QString());
}

QStringList ChartAxes::VisibleLabels() const
{
    const QCPAxis* keys = plot_.xAxis;
    QVector<double> ticks;
    QVector<QString> labels;
    keys->ticker()->generate(keys->range(), plot_.locale(), 'f', 0, ticks, nullptr, &labels);
    return QStringList(labels.begin(), labels.end());
}

// The time scale's axis names its zone, and the date while the view stays
// within one day (the ticks then show times of day only).
void ChartAxes::UpdateTimeAxisLabel()
{
    QCPAxis* keys = plot_.xAxis;
    const QDateTime first = QCPAxisTickerDateTime::keyToDateTime(keys->range().lower).toUTC();
    const QDateTime last = QCPAxisTickerDateTime::keyToDateTime(keys->range().upper).toUTC();
    keys->setLabel(first.date() == last.date() ? "UTC " + first.date().toString(Qt::ISODate)
                                               : QString("UTC"));
}

// The first unit reads on the left, the second on the right; any further
// unit goes to the side whose span it stretches least.
void ChartAxes::AssignValueAxes()
{
    const std::vector<ChartSeries>& series = catalogue_.Series();
    QCPAxis* const left = plot_.yAxis;
    QCPAxis* const right = plot_.yAxis2;
    std::vector<QString> groups;
    std::map<QString, ValueSpan> spanOfGroup;
    for (const ChartSeries& one : series) {
        const QString group = UnitGroup(one);
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
            groups.push_back(group);
        }
        spanOfGroup[group].Add(SpanOf(one));
    }
    std::map<QString, QCPAxis*> axisOfGroup;
    std::map<QCPAxis*, ValueSpan> spanOfAxis;
    std::map<QCPAxis*, QStringList>& groupsOfAxis = unitsOfAxis_;
    groupsOfAxis.clear();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const ValueSpan& span = spanOfGroup[groups[g]];
        QCPAxis* axis = g == 0 ? left : g == 1 ? right : nullptr;
        if (axis == nullptr) {
            axis = Growth(spanOfAxis[right], span) < Growth(spanOfAxis[left], span) ? right : left;
        }
        axisOfGroup[groups[g]] = axis;
        spanOfAxis[axis].Add(span);
        groupsOfAxis[axis].append(groups[g]);
    }
    for (std::size_t i = 0; i < series.size(); ++i) {
        catalogue_.SetValueAxis(i, axisOfGroup[UnitGroup(series[i])]);
    }
    const bool named = series.size() > 1;
    left->setLabel(named ? groupsOfAxis[left].join(", ") : QString());
    right->setLabel(named ? groupsOfAxis[right].join(", ") : QString());
    right->setVisible(groups.size() > 1);
}

// Away from the full view an axis keeps the range the user gave it while it
// reads the same units; one that reads others is fitted to the shown points.
void ChartAxes::KeepOrFitValues(const UnitsOfAxes& groupsBefore)
{
    for (QCPAxis* axis : {plot_.yAxis, plot_.yAxis2}) {
        const auto before = groupsBefore.find(axis);
        const auto now = unitsOfAxis_.find(axis);
        const bool same = before != groupsBefore.end() && now != unitsOfAxis_.end() &&
                          before->second == now->second;
        if (!same) {
            FitValueAxis(axis, plot_.xAxis->range());
        }
    }
}

void ChartAxes::FitValuesToShownKeys()
{
    for (QCPAxis* axis : {plot_.yAxis, plot_.yAxis2}) {
        FitValueAxis(axis, plot_.xAxis->range());
    }
}

void ChartAxes::FitValues()
{
    for (QCPAxis* axis : {plot_.yAxis, plot_.yAxis2}) {
        FitValueAxis(axis, QCPRange());
    }
}

// Fits `axis` to the values of its series, of the points within `keys`
// (all points when keys is empty).
void ChartAxes::FitValueAxis(QCPAxis* axis, const QCPRange& keys)
{
    ValueSpan span;
    for (const QCPGraph* graph : catalogue_.Graphs()) {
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
