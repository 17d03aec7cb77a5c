// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_axes.h"

#include <QDateTime>
#include <QFontMetrics>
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
// The fit is the values' own: an operator reads the values first, and limits
// far off would squeeze them into a thin band. A limit line that lies within
// half the values' span beyond them (half the flat view's when all are
// equal) is taken in, so values that near a limit show the limit beside them.
constexpr double kLimitReachFraction = 0.5;

// Series share an axis by unit, named as the caption names it ("[V]"); the
// EDAC count has no unit and an axis of its own.
QString UnitGroup(const ChartSeries& series)
{
    return series.Unit.isEmpty() ? series.Name : "[" + series.Unit + "]";
}

// The lane gives a bit a row as high as a line of its caption and a little;
// beside value axes it takes at most this share of the chart's height.
constexpr int kLaneRowPadding = 2;
constexpr double kLaneShareBesideValues = 0.35;
constexpr double kLaneRowMiddle = 0.5;
constexpr int kLaneEdge = 4;
// Beside a lane of bits only, the value plot keeps no height of its own.
constexpr int kNoHeight = 0;

void StyleValueAxis(QCPAxis* axis)
{
    axis->setTickLabelFont(SansFont(kSmallPointSize));
    axis->setLabelFont(SansFont(kSmallPointSize));
    axis->setNumberFormat("f");
    axis->setNumberPrecision(kValuePrecision);
    axis->ticker()->setTickCount(kValueTickCount);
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
    double Size() const { return high - low; }
};

bool WithinReach(const ValueSpan& span, double limit)
{
    const double reach = std::max(span.Size(), 2 * kFlatMargin) * kLimitReachFraction;
    return limit >= span.low - reach && limit <= span.high + reach;
}

}  // namespace

ChartAxes::ChartAxes(QCustomPlot& plot, ChartCatalogue& catalogue, const ChartLimitLines& limits)
    : plot_(plot),
      catalogue_(catalogue),
      limits_(limits),
      sampleTicker_(new SampleLabelTicker(plot.xAxis))
{
    SetUpAxes();
}

void ChartAxes::SetUpAxes()
{
    QCPAxis* keys = plot_.xAxis;
    keys->setTicker(sampleTicker_);
    keys->setTickLabelFont(SansFont(kSmallPointSize));
    keys->setLabelFont(SansFont(kSmallPointSize));
    ValueAxis(0);
    ValueAxis(1)->setVisible(false);
    SetUpLane();
}

// The lane stands above the plot in a layout of its own, so the plot stays
// the chart's first axis rect; the two keep their left and right edges in
// line, and the lane's x axis follows the plot's.
void ChartAxes::SetUpLane()
{
    lane_ = new QCPAxisRect(&plot_, false);
    QCPAxis* keys = lane_->addAxis(QCPAxis::atBottom);
    QCPAxis* rows = lane_->addAxis(QCPAxis::atLeft);
    keys->setTickLabels(false);
    keys->setTicker(sampleTicker_);
    rows->setTickLabelFont(SansFont(kSmallPointSize));
    rows->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTickerText));
    rows->setSubTicks(false);
    rows->grid()->setVisible(false);
    // Above and below its rows the lane needs no room: its x axis shows no
    // labels.
    lane_->setAutoMargins(QCP::msLeft | QCP::msRight);
    lane_->setMargins(QMargins(0, kLaneEdge, 0, kLaneEdge));
    lane_->setRangeDrag(Qt::Horizontal);
    lane_->setRangeZoom(Qt::Horizontal);
    lane_->setRangeDragAxes({plot_.xAxis}, {});
    lane_->setRangeZoomAxes({plot_.xAxis}, {});
    auto* edges = new QCPMarginGroup(&plot_);
    plot_.axisRect()->setMarginGroup(QCP::msLeft | QCP::msRight, edges);
    lane_->setMarginGroup(QCP::msLeft | QCP::msRight, edges);
    QObject::connect(plot_.xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), keys,
                     qOverload<const QCPRange&>(&QCPAxis::setRange));
    laneRow_ = new QCPLayoutGrid;
    laneRow_->addElement(0, 0, lane_);
    for (QCPAxis* axis : lane_->axes()) {
        axis->setVisible(false);
        axis->grid()->setVisible(false);
    }
}

ChartAxes::~ChartAxes()
{
    // While shown, the lane belongs to the plot's layout.
    if (!laneShown_) {
        delete laneRow_;
    }
}

// Place 0 is the plot's left axis, 1 its right one; further places stand
// outside them, left and right in turn.
QCPAxis* ChartAxes::ValueAxis(std::size_t place)
{
    while (valueAxes_.size() <= place) {
        const std::size_t next = valueAxes_.size();
        QCPAxis* axis = next == 0   ? plot_.yAxis
                        : next == 1 ? plot_.yAxis2
                                    : plot_.axisRect()->addAxis(next % 2 == 0 ? QCPAxis::atLeft
                                                                              : QCPAxis::atRight);
        StyleValueAxis(axis);
        axis->grid()->setVisible(next == 0);
        valueAxes_.push_back(axis);
    }
    return valueAxes_[place];
}

void ChartAxes::SetSampleLabels(std::function<QString(int)> labelOf)
{
    sampleTicker_->SetLabels(std::move(labelOf));
}

void ChartAxes::UseTicker(ChartScale scale)
{
    if (scale == ChartScale::Time) {
        const QSharedPointer<QCPAxisTicker> utc(new UtcTicker);
        plot_.xAxis->setTicker(utc);
        lane_->axis(QCPAxis::atBottom)->setTicker(utc);
        return;
    }
    lane_->axis(QCPAxis::atBottom)->setTicker(sampleTicker_);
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

// Each unit's axis has its place by the first series (in the order of
// channels, then EDAC) that reads on it, whatever the order they were added
// in or the values they hold.
void ChartAxes::AssignValueAxes()
{
    const std::vector<ChartSeries>& series = catalogue_.Series();
    std::map<QString, SeriesKey> firstKeyOfGroup;
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (catalogue_.LaneRowOf(i) >= 0) {
            continue;
        }
        const QString group = UnitGroup(series[i]);
        const auto found = firstKeyOfGroup.find(group);
        if (found == firstKeyOfGroup.end() || series[i].Key < found->second) {
            firstKeyOfGroup[group] = series[i].Key;
        }
    }
    std::vector<QString> groups;
    for (const auto& [group, key] : firstKeyOfGroup) {
        groups.push_back(group);
    }
    std::sort(groups.begin(), groups.end(), [&firstKeyOfGroup](const QString& a, const QString& b) {
        return firstKeyOfGroup.at(a) < firstKeyOfGroup.at(b);
    });
    std::map<QString, QCPAxis*> axisOfGroup;
    unitsOfAxis_.clear();
    shownAxes_.clear();
    const bool named = series.size() > 1;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        QCPAxis* axis = ValueAxis(g);
        axisOfGroup[groups[g]] = axis;
        unitsOfAxis_[axis] = QStringList{groups[g]};
        shownAxes_.push_back(axis);
        axis->setLabel(named ? groups[g] : QString());
        // Counts have no fractions to show.
        const bool counts = firstKeyOfGroup.at(groups[g]).What == SeriesKey::Kind::Edac;
        axis->setNumberPrecision(counts ? 0 : kValuePrecision);
    }
    // An empty chart keeps its left axis.
    if (shownAxes_.empty() && catalogue_.LaneRows() == 0) {
        shownAxes_.push_back(ValueAxis(0));
        ValueAxis(0)->setLabel(QString());
    }
    for (QCPAxis* axis : valueAxes_) {
        axis->setVisible(std::find(shownAxes_.begin(), shownAxes_.end(), axis) != shownAxes_.end());
    }
    QCPAxis* laneKeys = lane_->axis(QCPAxis::atBottom);
    QCPAxis* laneRows = lane_->axis(QCPAxis::atLeft);
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (catalogue_.LaneRowOf(i) >= 0) {
            catalogue_.SetAxes(i, laneKeys, laneRows);
        } else {
            catalogue_.SetAxes(i, plot_.xAxis, axisOfGroup.at(UnitGroup(series[i])));
        }
    }
    ShowLane(catalogue_.LaneRows() > 0);
    SetInteractionAxes();
}

void ChartAxes::SetInteractionAxes()
{
    const QList<QCPAxis*> values(shownAxes_.begin(), shownAxes_.end());
    plot_.axisRect()->setRangeDragAxes({plot_.xAxis}, values);
    plot_.axisRect()->setRangeZoomAxes({plot_.xAxis}, values);
}

void ChartAxes::ShowLane(bool shown)
{
    QCPLayoutGrid* layout = plot_.plotLayout();
    if (shown && !laneShown_) {
        int plotRow = 0;
        while (layout->element(plotRow, 0) != plot_.axisRect()) {
            ++plotRow;
        }
        layout->insertRow(plotRow);
        layout->addElement(plotRow, 0, laneRow_);
    } else if (!shown && laneShown_) {
        layout->take(laneRow_);
        layout->simplify();
    }
    laneShown_ = shown;
    for (QCPAxis* axis : lane_->axes()) {
        axis->setVisible(shown);
    }
    lane_->axis(QCPAxis::atBottom)->grid()->setVisible(shown);
    if (shown) {
        FillLane();
    }
    plot_.axisRect()->setMaximumSize(QWIDGETSIZE_MAX,
                                     shown && shownAxes_.empty() ? kNoHeight : QWIDGETSIZE_MAX);
}

// One row per bit, named by its caption, as high as a line of it: beside
// value axes the lane keeps to its rows' height (up to a share of the
// chart), alone it takes the chart's height.
void ChartAxes::FillLane()
{
    const int rows = catalogue_.LaneRows();
    QCPAxis* rowAxis = lane_->axis(QCPAxis::atLeft);
    auto ticker = rowAxis->ticker().dynamicCast<QCPAxisTickerText>();
    ticker->clear();
    const std::vector<ChartSeries>& series = catalogue_.Series();
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (const int row = catalogue_.LaneRowOf(i); row >= 0) {
            ticker->addTick(rows - 1 - row + kLaneRowMiddle, series[i].Name);
        }
    }
    rowAxis->setRange(0, rows);
    SizeLane();
}

void ChartAxes::SizeLane()
{
    if (!laneShown_) {
        return;
    }
    const QCPAxis* rowAxis = lane_->axis(QCPAxis::atLeft);
    const int rowHeight = QFontMetrics(rowAxis->tickLabelFont()).height() + kLaneRowPadding;
    const int rowsHeight = catalogue_.LaneRows() * rowHeight;
    const int most = static_cast<int>(plot_.height() * kLaneShareBesideValues);
    const bool alone = shownAxes_.empty();
    const int height = alone ? rowsHeight : std::min(rowsHeight, most);
    lane_->setMinimumSize(0, height);
    lane_->setMaximumSize(QWIDGETSIZE_MAX, alone ? QWIDGETSIZE_MAX : height);
}

QStringList ChartAxes::LaneCaptions() const
{
    if (!laneShown_) {
        return {};
    }
    const auto ticker = lane_->axis(QCPAxis::atLeft)->ticker().dynamicCast<QCPAxisTickerText>();
    QStringList captions;
    // The ticker keeps its rows bottom up.
    for (const QString& caption : ticker->ticks()) {
        captions.prepend(caption);
    }
    return captions;
}

// Away from the full view an axis keeps the range the user gave it while it
// reads the same units; one that reads others is fitted to the shown points.
void ChartAxes::KeepOrFitValues(const UnitsOfAxes& groupsBefore)
{
    for (QCPAxis* axis : shownAxes_) {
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
    for (QCPAxis* axis : shownAxes_) {
        FitValueAxis(axis, plot_.xAxis->range());
    }
}

void ChartAxes::FitValues()
{
    for (QCPAxis* axis : shownAxes_) {
        FitValueAxis(axis, QCPRange());
    }
}

// Fits `axis` to the values of its series, of the points within `keys`
// (all points when keys is empty), and to the limits near them.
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
    const ValueSpan values = span;
    for (const double limit : limits_.ValuesOn(axis)) {
        if (WithinReach(values, limit)) {
            span.Add(limit);
        }
    }
    const double margin = span.high > span.low ? span.Size() * kValueMarginFraction : kFlatMargin;
    axis->setRange(span.low - margin, span.high + margin);
}

}  // namespace corvane
