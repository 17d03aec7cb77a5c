// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/archive/trend_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/timestamp_text.h"
#include "output/text_file.h"
#include "output/tlm_file.h"
#include "ui/archive/trend_buckets.h"
#include "ui/chart/chart_colours.h"
#include "ui/chart/chart_tickers.h"
#include "ui/chart/plot_picture.h"

namespace corvane {
namespace {

// Alpha of the band filled between each series' minimum and maximum.
constexpr int kBandAlpha = 60;
constexpr double kMeanLineWidth = 1.5;
constexpr double kMeanDotSize = 4.0;
// A press and release this close together is a click, not a drag.
constexpr int kClickSlackPixels = 4;
// Room above and below the values, as a share of their span.
constexpr double kValueMargin = 0.08;
// The column order here matches the fields that BucketsCsv writes for each row.
constexpr const char* kCsvHeader = "bucket,bucketing,series,count,min,mean,max,yellow,red,unit";
constexpr double kMsPerSecond = 1000.0;
// Prefix lengths of UtcDateTimeText: the date alone, and the date with time to the second.
constexpr qsizetype kDayLength = 10;
constexpr qsizetype kSecondsLength = 19;

// Returned for a series index out of range, so that ShownBuckets can always hand back a reference.
const std::vector<TrendRow> kNoRows;

const char* BucketingWord(TrendBucket by)
{
    switch (by) {
        case TrendBucket::Pass: return "pass";
        case TrendBucket::Day: return "day";
        case TrendBucket::Week: return "week";
    }
    return "";
}

QString BucketName(TrendBucket by, std::int64_t startMs)
{
    const QString utc = QString::fromStdString(UtcDateTimeText(startMs));
    switch (by) {
        // A pass bucket is named to the second; day and week buckets are named by date only.
        case TrendBucket::Pass: return "Pass of " + utc.left(kSecondsLength) + " UTC";
        case TrendBucket::Day: return "Day " + utc.left(kDayLength);
        case TrendBucket::Week: return "Week of " + utc.left(kDayLength);
    }
    return {};
}

QString LegendText(const TrendSeries& series)
{
    return series.Unit.isEmpty() ? series.Name : series.Name + " [" + series.Unit + "]";
}

// Six significant digits keeps the readout short; the CSV export writes full precision instead.
QString Number(double value) { return QString::number(value, 'g', 6); }

// The graph's points with a NaN between buckets the line does not join.
template <typename Pick>
QVector<QCPGraphData> Points(const std::vector<TrendRow>& rows, TrendBucket by,
                             const TrendChart& chart, Pick pick)
{
    QVector<QCPGraphData> points;
    // Each row adds at most a break point and its own point.
    points.reserve(static_cast<qsizetype>(rows.size() * 2));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A NaN value makes QCustomPlot break the line; it is placed midway between the two keys
        // so the points stay in key order.
        if (i > 0 && BreaksBetween(by, rows[i - 1].BucketMs, rows[i].BucketMs)) {
            const double between =
                (chart.KeyOf(rows[i - 1].BucketMs) + chart.KeyOf(rows[i].BucketMs)) / 2;
            points.append({between, std::numeric_limits<double>::quiet_NaN()});
        }
        points.append({chart.KeyOf(rows[i].BucketMs), pick(rows[i])});
    }
    return points;
}

}  // namespace

TrendChart::TrendChart(QWidget* parent) : QCustomPlot(parent)
{
    // Keys on the x axis are seconds since the epoch (milliseconds / 1000), drawn as UTC by the
    // ticker.
    xAxis->setTicker(QSharedPointer<UtcTicker>::create());
    xAxis->setLabel("UTC");
    // Dragging and zooming act on time only; FitValueAxes sets the value axes.
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeZoom(Qt::Horizontal);
    legend->setVisible(true);
    setNoAntialiasingOnDrag(true);
    // Each pan or zoom goes through OnKeyRangeChanged, which may switch the bucketing.
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            &TrendChart::OnKeyRangeChanged);
}

void TrendChart::SetPasses(std::vector<PassRow> passes)
{
    passes_ = std::move(passes);
    passStarts_.clear();
    for (const PassRow& pass : passes_) {
        if (pass.FirstMs) {
            passStarts_.push_back(*pass.FirstMs);
        }
    }
    // BucketingFor binary-searches these starts, so they are sorted; passes without a first
    // instant are left out.
    std::sort(passStarts_.begin(), passStarts_.end());
}

void TrendChart::SetSeries(std::vector<TrendSeries> series, bool showAll)
{
    series_ = std::move(series);
    // Without showAll the current key range stays, which keeps the zoom across a reload.
    if (showAll) {
        ShowAll();
        return;
    }
    ChooseBucketing();
    Draw();
}

void TrendChart::ShowAll()
{
    // With no timed passes the series are drawn and the key range is left as it is.
    if (passStarts_.empty()) {
        Draw();
        return;
    }
    std::int64_t last = passStarts_.back();
    for (const PassRow& pass : passes_) {
        // The range reaches the latest instant of any pass, its last instant or otherwise its
        // start.
        last = std::max(last, pass.LastMs.value_or(last));
    }
    // A day of room on each side, so the first and last bands show whole.
    drawing_ = true;
    // drawing_ stops OnKeyRangeChanged from reacting to this setRange, because the bucketing is
    // chosen right after it.
    xAxis->setRange((passStarts_.front() - kMsPerDay) / kMsPerSecond,
                    (last + kMsPerDay) / kMsPerSecond);
    drawing_ = false;
    ChooseBucketing();
    Draw();
}

const std::vector<TrendRow>& TrendChart::ShownBuckets(std::size_t k) const
{
    // Each series holds one row list per bucketing, indexed by the enum's value.
    return k < series_.size() ? series_[k].Buckets[static_cast<std::size_t>(bucketing_)] : kNoRows;
}

double TrendChart::KeyOf(std::int64_t bucketMs) const
{
    // A day's or a week's band is drawn at its middle, a pass at its start.
    const std::int64_t half = bucketing_ == TrendBucket::Day    ? kMsPerDay / 2
                              : bucketing_ == TrendBucket::Week ? kMsPerWeek / 2
                                                                : 0;
    // Example: a day bucket starting at 0 ms sits at key 43 200 s, noon of that day.
    return double(bucketMs + half) / kMsPerSecond;
}

void TrendChart::OnKeyRangeChanged()
{
    // Range changes made by the chart itself while setting up or drawing are ignored.
    if (drawing_) {
        return;
    }
    const TrendBucket before = bucketing_;
    ChooseBucketing();
    // Within the same bucketing a pan or zoom needs no new graphs.
    if (bucketing_ != before) {
        Draw();
    }
}

void TrendChart::ChooseBucketing()
{
    const QCPRange keys = xAxis->range();
    const auto ms = [](double key) {
        return static_cast<std::int64_t>(std::llround(key * kMsPerSecond));
    };
    bucketing_ =
        BucketingFor(passStarts_, ms(keys.lower), ms(keys.upper), std::max(1, axisRect()->width()));
}

void TrendChart::Draw()
{
    drawing_ = true;
    // Graphs, limit lines and added axes are all removed before rebuilding; graphs go first, so
    // none is left on an axis that RemoveExtraAxes removes.
    clearGraphs();
    clearItems();
    RemoveExtraAxes();
    std::vector<QString> units;
    std::vector<QCPAxis*> axes;
    for (std::size_t k = 0; k < series_.size(); ++k) {
        // The unit list is local, so the assignment of units to axes starts fresh on each draw, in
        // series order.
        QCPAxis* axis = ValueAxisFor(series_[k].Unit, units, axes);
        DrawSeries(k, axis);
        PlaceLimitLines(series_[k], axis);
    }
    // The value axes are fitted after every series' graphs exist, so each axis covers all the
    // series it carries.
    FitValueAxes();
    drawing_ = false;
    replot();
}

void TrendChart::DrawSeries(std::size_t k, QCPAxis* valueAxis)
{
    const std::vector<TrendRow>& rows = ShownBuckets(k);
    const QColor colour = SeriesColour(k);
    QColor band = colour;
    band.setAlpha(kBandAlpha);
    // Low and high bound the band; mean is the line with dots and the only one that appears in the
    // legend.
    QCPGraph* low = addGraph(xAxis, valueAxis);
    QCPGraph* high = addGraph(xAxis, valueAxis);
    QCPGraph* mean = addGraph(xAxis, valueAxis);
    // The true flag tells QCustomPlot the points are already in key order, which holds when the
    // rows are in bucket order.
    low->data()->set(Points(rows, bucketing_, *this, [](const TrendRow& r) { return r.Min; }),
                     true);
    high->data()->set(Points(rows, bucketing_, *this, [](const TrendRow& r) { return r.Max; }),
                      true);
    mean->data()->set(Points(rows, bucketing_, *this, [](const TrendRow& r) { return r.Mean; }),
                      true);
    low->setPen(QPen(band));
    high->setPen(QPen(band));
    high->setBrush(band);
    // Fills the area between high and low, making the min-to-max band.
    high->setChannelFillGraph(low);
    mean->setPen(QPen(colour, kMeanLineWidth));
    mean->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kMeanDotSize));
    mean->setName(LegendText(series_[k]));
    low->removeFromLegend();
    high->removeFromLegend();
}

void TrendChart::PlaceLimitLines(const TrendSeries& series, QCPAxis* valueAxis)
{
    if (!series.Limit) {
        return;
    }
    const std::array<std::pair<std::optional<double>, QRgb>, 4> lines{{
        {series.Limit->RedLow, kRedLimitLine},
        {series.Limit->YellowLow, kYellowLimitLine},
        {series.Limit->YellowHigh, kYellowLimitLine},
        {series.Limit->RedHigh, kRedLimitLine},
    }};
    for (const auto& [value, colour] : lines) {
        if (!value) {
            continue;
        }
        auto* line = new QCPItemStraightLine(this);
        line->setPen(QPen(QColor::fromRgb(colour), kLimitLineWidth, Qt::DashLine));
        for (QCPItemPosition* end : {line->point1, line->point2}) {
            end->setAxes(xAxis, valueAxis);
        }
        // A straight line through two points with the same value spans the whole axis rect; the
        // keys 0 and 1 only set its direction.
        line->point1->setCoords(0, *value);
        line->point2->setCoords(1, *value);
    }
}

// Channels of one unit share an axis: the first unit's is on the left,
// the second's on the right, any more on the left beside the first.
QCPAxis* TrendChart::ValueAxisFor(const QString& unit, std::vector<QString>& units,
                                  std::vector<QCPAxis*>& axes)
{
    const auto known = std::find(units.begin(), units.end(), unit);
    if (known != units.end()) {
        return axes[static_cast<std::size_t>(known - units.begin())];
    }
    // A third and any later unit each get a new axis added on the left.
    QCPAxis* axis = units.empty()       ? yAxis
                    : units.size() == 1 ? yAxis2
                                        : axisRect()->addAxis(QCPAxis::atLeft);
    units.push_back(unit);
    axes.push_back(axis);
    // yAxis2 is hidden by RemoveExtraAxes and is shown again here once a second unit needs it.
    axis->setVisible(true);
    axis->setLabel(unit);
    return axis;
}

void TrendChart::RemoveExtraAxes()
{
    // Works over a copy of the list, since removeAxis changes the axis rect's axes while this loop
    // runs.
    const QList<QCPAxis*> left = axisRect()->axes(QCPAxis::atLeft);
    for (QCPAxis* axis : left) {
        if (axis != yAxis) {
            axisRect()->removeAxis(axis);
        }
    }
    yAxis->setLabel(QString());
    yAxis2->setVisible(false);
}

// Each value axis fits the values of its graphs in the whole archive,
// and the limits that lie near them.
void TrendChart::FitValueAxes()
{
    for (QCPAxis* axis : axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight)) {
        bool found = false;
        QCPRange range;
        for (QCPGraph* graph : axis->graphs()) {
            bool foundHere = false;
            // getValueRange covers all of a graph's data, not only the keys in view, so the value
            // axes do not move during a pan.
            const QCPRange values = graph->getValueRange(foundHere);
            if (foundHere) {
                range = found ? QCPRange(std::min(range.lower, values.lower),
                                         std::max(range.upper, values.upper))
                              : values;
                found = true;
            }
        }
        if (!found) {
            continue;
        }
        // The margin is 8% of the span, or for a flat series 8% of 1% of its centre: values all 50
        // give a margin of 0.04 and a range of 49.96 to 50.04.
        const double margin =
            std::max(range.size(), std::abs(range.center()) * 0.01) * kValueMargin;
        axis->setRange(range.lower - margin, range.upper + margin);
    }
}

std::optional<TrendChart::Nearest> TrendChart::NearestBucket(double key) const
{
    std::optional<Nearest> nearest;
    double distance = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < series_.size(); ++k) {
        const std::vector<TrendRow>& rows = ShownBuckets(k);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double d = std::abs(KeyOf(rows[i].BucketMs) - key);
            // The strict comparison keeps the earlier series when two buckets lie at the same
            // distance.
            if (d < distance) {
                distance = d;
                nearest = Nearest{k, i};
            }
        }
    }
    return nearest;
}

QString TrendChart::ReadoutAt(double key) const
{
    const std::optional<Nearest> nearest = NearestBucket(key);
    if (!nearest) {
        return {};
    }
    // The passes are looked up by the bucket's start over all passes, not only the filtered ones
    // in the table.
    const std::int64_t bucket = ShownBuckets(nearest->Series)[nearest->Bucket].BucketMs;
    const std::vector<std::int64_t> passes = PassesInBucket(passes_, bucketing_, bucket);
    QStringList ids;
    for (const std::int64_t id : passes) {
        ids << "#" + QString::number(id);
    }
    QString text =
        BucketName(bucketing_, bucket) + ": " +
        (passes.size() == 1 ? QString("1 pass") : QString("%1 passes").arg(passes.size())) +
        (ids.isEmpty() ? QString() : " (" + ids.join(", ") + ")");
    for (std::size_t k = 0; k < series_.size(); ++k) {
        for (const TrendRow& row : ShownBuckets(k)) {
            // Only series that have a row at this bucket add a part to the text.
            if (row.BucketMs == bucket) {
                text +=
                    QString("; %1: %2 to %3, mean %4%5 (%6 readings)")
                        .arg(series_[k].Name, Number(row.Min), Number(row.Max), Number(row.Mean),
                             series_[k].Unit.isEmpty() ? QString() : " " + series_[k].Unit)
                        .arg(row.Count);
            }
        }
    }
    return text;
}

QList<qint64> TrendChart::PassesAt(double key) const
{
    QList<qint64> ids;
    if (const std::optional<Nearest> nearest = NearestBucket(key)) {
        const std::int64_t bucket = ShownBuckets(nearest->Series)[nearest->Bucket].BucketMs;
        for (const std::int64_t id : PassesInBucket(passes_, bucketing_, bucket)) {
            ids << id;
        }
    }
    return ids;
}

QByteArray TrendChart::BucketsCsv() const
{
    const QString lineEnd = QString::fromUtf8(kLineEnd.data(), kLineEnd.size());
    QString csv = kCsvHeader + lineEnd;
    for (std::size_t k = 0; k < series_.size(); ++k) {
        for (const TrendRow& row : ShownBuckets(k)) {
            // The name and unit are free text, so they go through CsvField before being joined
            // with commas.
            const QStringList fields{
                QString::fromStdString(IsoUtcText(row.BucketMs, true)),
                BucketingWord(bucketing_),
                QString::fromStdString(CsvField(series_[k].Name.toStdString())),
                QString::number(row.Count),
                QString::number(row.Min, 'g', 17),
                QString::number(row.Mean, 'g', 17),
                QString::number(row.Max, 'g', 17),
                QString::number(row.Yellow),
                QString::number(row.Red),
                QString::fromStdString(CsvField(series_[k].Unit.toStdString()))};
            csv += fields.join(',') + lineEnd;
        }
    }
    return csv.toUtf8();
}

bool TrendChart::SavePicture(const QString& path)
{
    // The title names the bucketing, for example "Trend by day".
    const QString title = QString("Trend by %1").arg(BucketingWord(bucketing_));
    return SavePlotPicture(*this, path, title);
}

void TrendChart::mousePressEvent(QMouseEvent* event)
{
    // Kept so that the release can tell a click from a drag.
    pressedAt_ = event->pos();
    QCustomPlot::mousePressEvent(event);
}

void TrendChart::mouseMoveEvent(QMouseEvent* event)
{
    QCustomPlot::mouseMoveEvent(event);
    // The readout follows the mouse to the bucket nearest its key, on every move.
    emit ReadoutChanged(ReadoutAt(xAxis->pixelToCoord(event->position().x())));
}

void TrendChart::mouseReleaseEvent(QMouseEvent* event)
{
    QCustomPlot::mouseReleaseEvent(event);
    // Example: a press at (100, 50) and a release at (102, 51) are 3 pixels apart, so this counts
    // as a click; a longer move only pans.
    if ((event->pos() - pressedAt_).manhattanLength() <= kClickSlackPixels &&
        event->button() == Qt::LeftButton) {
        const QList<qint64> passes = PassesAt(xAxis->pixelToCoord(event->position().x()));
        // A click away from any bucket, or on one with no passes, emits nothing.
        if (!passes.isEmpty()) {
            emit BucketClicked(passes);
        }
    }
}

void TrendChart::resizeEvent(QResizeEvent* event)
{
    QCustomPlot::resizeEvent(event);
    // A new width changes how many buckets fit, so the bucketing may change and the chart is
    // redrawn.
    OnKeyRangeChanged();
}

}  // namespace corvane
