// SPDX-License-Identifier: GPL-3.0-or-later
// The two x scales of ChannelChart: the graphs' data on each, the tickers,
// and the full key range.
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "ui/chart/channel_chart.h"
#include "ui/chart/chart_tickers.h"

namespace corvane {
namespace {

// A LEO pass lasts a quarter of an hour at most and the boot loader speaks
// every few seconds during one, so a longer pause lies between two passes.
constexpr std::int64_t kPassGapMs = 10 * 60 * 1000;
// The sample scale keeps half a sample of room at either end.
constexpr double kSampleRoom = 0.5;
// The time scale keeps this share of its span free at either end, or this
// much around a single instant.
constexpr double kTimeRoomFraction = 0.02;
constexpr double kSingleInstantRoomS = 60.0;

// The sample number of the last point of the longest series.
int LongestSeriesLength(const std::vector<ChartSeries>& series)
{
    int longest = 0;
    for (const ChartSeries& one : series) {
        longest = std::max(longest, one.PointCount());
    }
    return longest;
}

}  // namespace

void ChannelChart::FillGraph(int index)
{
    const auto i = static_cast<std::size_t>(index);
    const ChartSeries& series = series_[i];
    std::vector<int>& pointOf = pointOfData_[i];
    QVector<QCPGraphData> data;
    data.reserve(series.PointCount());
    if (scale_ == ChartScale::Samples) {
        pointOf.resize(series.Values.size());
        std::iota(pointOf.begin(), pointOf.end(), 0);
        for (int p = 0; p < series.PointCount(); ++p) {
            data.append(QCPGraphData(p + 1, series.Values[static_cast<std::size_t>(p)]));
        }
        SetGraphData(i, data);
        return;
    }
    std::vector<int> timed;
    for (int p = 0; p < series.PointCount(); ++p) {
        if (series.InstantMs[static_cast<std::size_t>(p)] != kNoInstant) {
            timed.push_back(p);
        }
    }
    const auto instantOf = [&series](int p) {
        return series.InstantMs[static_cast<std::size_t>(p)];
    };
    std::stable_sort(timed.begin(), timed.end(),
                     [&instantOf](int a, int b) { return instantOf(a) < instantOf(b); });
    pointOf.clear();
    for (std::size_t k = 0; k < timed.size(); ++k) {
        const int p = timed[k];
        // A point without a value between two passes breaks the line.
        if (k > 0 && instantOf(p) - instantOf(timed[k - 1]) > kPassGapMs) {
            const double between =
                (InstantKey(instantOf(p)) + InstantKey(instantOf(timed[k - 1]))) / 2;
            data.append(QCPGraphData(between, qQNaN()));
            pointOf.push_back(-1);
        }
        data.append(
            QCPGraphData(InstantKey(instantOf(p)), series.Values[static_cast<std::size_t>(p)]));
        pointOf.push_back(p);
    }
    SetGraphData(i, data);
}

// Sets a graph's sorted data and its points that stand alone between breaks
// (or ends).
void ChannelChart::SetGraphData(std::size_t index, const QVector<QCPGraphData>& data)
{
    graphs_[index]->data()->set(data, true);
    QVector<QCPGraphData> lone;
    for (qsizetype k = 0; k < data.size(); ++k) {
        const bool brokenBefore = k == 0 || std::isnan(data[k - 1].value);
        const bool brokenAfter = k + 1 == data.size() || std::isnan(data[k + 1].value);
        if (brokenBefore && brokenAfter && !std::isnan(data[k].value)) {
            lone.append(data[k]);
        }
    }
    loneGraphs_[index]->data()->set(lone, true);
}

int ChannelChart::TimelessPointCount() const
{
    int count = 0;
    for (const ChartSeries& series : series_) {
        count += static_cast<int>(
            std::count(series.InstantMs.begin(), series.InstantMs.end(), kNoInstant));
    }
    return count;
}

void ChannelChart::UseSampleTicker()
{
    sampleTicker_->SetLastNumber(LongestSeriesLength(series_));
    xAxis->setTicker(sampleTicker_);
    xAxis->setLabel(QString());
    ShowTimeNote(0);
}

void ChannelChart::UseTimeTicker()
{
    xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new UtcTicker));
    ShowTimeNote(TimelessPointCount());
}

void ChannelChart::FitKeys()
{
    if (scale_ == ChartScale::Samples) {
        const int last = LongestSeriesLength(series_);
        xAxis->setRange(1 - kSampleRoom, std::max(last, 1) + kSampleRoom);
        return;
    }
    bool any = false;
    QCPRange keys;
    for (const QCPGraph* graph : graphs_) {
        bool found = false;
        const QCPRange range = graph->getKeyRange(found);
        if (found) {
            keys =
                any ? QCPRange(std::min(keys.lower, range.lower), std::max(keys.upper, range.upper))
                    : range;
            any = true;
        }
    }
    if (!any) {
        keys = QCPRange(0, kSingleInstantRoomS);
    }
    const double room = keys.size() > 0 ? keys.size() * kTimeRoomFraction : kSingleInstantRoomS;
    xAxis->setRange(keys.lower - room, keys.upper + room);
}

// The time scale's axis names its zone, and the date while the view stays
// within one day (the ticks then show times of day only).
void ChannelChart::UpdateTimeAxisLabel()
{
    if (scale_ != ChartScale::Time) {
        return;
    }
    const QDateTime first = QCPAxisTickerDateTime::keyToDateTime(xAxis->range().lower).toUTC();
    const QDateTime last = QCPAxisTickerDateTime::keyToDateTime(xAxis->range().upper).toUTC();
    xAxis->setLabel(first.date() == last.date() ? "UTC " + first.date().toString(Qt::ISODate)
                                                : QString("UTC"));
}

}  // namespace corvane
