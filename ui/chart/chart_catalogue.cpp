// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_catalogue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "ui/chart/chart_colours.h"
#include "ui/chart/chart_tickers.h"
#include "ui/common/window_style.h"

namespace corvane {
namespace {

// Legend entries per row before the legend wraps.
constexpr int kLegendColumns = 4;
// A LEO pass lasts a quarter of an hour at most and the boot loader speaks
// every few seconds during one, so a longer pause lies between two passes.
constexpr std::int64_t kPassGapMs = 10 * 60 * 1000;
// A bit's step line keeps to the middle part of its row: clear at the low
// edge of that part, set at the high edge.
constexpr double kBitLow = 0.2;
constexpr double kBitHeight = 0.6;

QString LegendText(const ChartSeries& series)
{
    return series.Unit.isEmpty() ? series.Name : series.Name + " [" + series.Unit + "]";
}

QCPScatterStyle MarkerStyle()
{
    return QCPScatterStyle(QCPScatterStyle::ssDisc, ChartCatalogue::kMarkerSize);
}

}  // namespace

ChartCatalogue::ChartCatalogue(QCustomPlot& plot) : plot_(plot) { SetUpLegend(); }

// The legend sits in a row of its own above the plot, so it never hides a
// point; with a single series it is taken out and the plot gets the room.
void ChartCatalogue::SetUpLegend()
{
    QCPLegend* legend = plot_.legend;
    plot_.axisRect()->insetLayout()->take(legend);
    legend->setFont(SansFont(kSmallPointSize));
    legend->setFillOrder(QCPLegend::foColumnsFirst);
    legend->setWrap(kLegendColumns);
    legend->setBorderPen(Qt::NoPen);
    legend->setVisible(false);
}

void ChartCatalogue::ShowLegend(bool shown)
{
    QCPLegend* legend = plot_.legend;
    QCPLayoutGrid* layout = plot_.plotLayout();
    const bool placed = layout->hasElement(0, 0) && layout->element(0, 0) == legend;
    if (shown && !placed) {
        layout->insertRow(0);
        layout->addElement(0, 0, legend);
        layout->setRowStretchFactor(0, 0.001);
    } else if (!shown && placed) {
        layout->take(legend);
        layout->simplify();
    }
    legend->setVisible(shown);
}

// The lane names its bits by their rows; the legend names the series drawn
// by their values, when there is more than one series to tell apart.
void ChartCatalogue::ShowLegendOfValues()
{
    bool anyValues = false;
    for (std::size_t i = 0; i < series_.size(); ++i) {
        const bool inLane = laneRowOf_[i] >= 0;
        if (inLane) {
            graphs_[i]->removeFromLegend();
        } else {
            graphs_[i]->addToLegend();
        }
        anyValues = anyValues || !inLane;
    }
    ShowLegend(series_.size() > 1 && anyValues);
}

void ChartCatalogue::SetSeries(std::vector<ChartSeries> series) { series_ = std::move(series); }

void ChartCatalogue::PlaceOn(ChartScale scale)
{
    MatchGraphsToSeries();
    pointOfData_.assign(series_.size(), {});
    AssignColours();
    AssignLaneRows();
    for (std::size_t i = 0; i < series_.size(); ++i) {
        QCPGraph* graph = graphs_[i];
        graph->setName(LegendText(series_[i]));
        const int colour = colourIndex_.at(series_[i].Key);
        graph->setPen(QPen(SeriesColour(std::size_t(colour))));
        loneGraphs_[i]->setPen(graph->pen());
        graph->setLineStyle(series_[i].Steps ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
        FillGraph(i, scale);
    }
    ShowLegendOfValues();
}

void ChartCatalogue::MatchGraphsToSeries()
{
    while (graphs_.size() > series_.size()) {
        plot_.removeGraph(graphs_.back());
        graphs_.pop_back();
        plot_.removeGraph(loneGraphs_.back());
        loneGraphs_.pop_back();
    }
    while (graphs_.size() < series_.size()) {
        graphs_.push_back(plot_.addGraph());
        loneGraphs_.push_back(plot_.addGraph());
        loneGraphs_.back()->removeFromLegend();
        loneGraphs_.back()->setLineStyle(QCPGraph::lsNone);
        loneGraphs_.back()->setScatterStyle(MarkerStyle());
    }
}

// A series keeps its colour while it is shown; a new one takes the first
// colour no shown series has.
void ChartCatalogue::AssignColours()
{
    std::map<SeriesKey, int> kept;
    for (const ChartSeries& series : series_) {
        if (const auto colour = colourIndex_.find(series.Key); colour != colourIndex_.end()) {
            kept.insert(*colour);
        }
    }
    const auto taken = [&kept](int colour) {
        return std::any_of(kept.begin(), kept.end(),
                           [colour](const auto& entry) { return entry.second == colour; });
    };
    for (const ChartSeries& series : series_) {
        if (kept.contains(series.Key)) {
            continue;
        }
        int colour = 0;
        while (taken(colour)) {
            ++colour;
        }
        kept.emplace(series.Key, colour);
    }
    colourIndex_ = std::move(kept);
}

void ChartCatalogue::AssignLaneRows()
{
    std::vector<std::size_t> bits;
    for (std::size_t i = 0; i < series_.size(); ++i) {
        if (series_[i].Steps) {
            bits.push_back(i);
        }
    }
    std::stable_sort(bits.begin(), bits.end(), [this](std::size_t a, std::size_t b) {
        return series_[a].Key < series_[b].Key;
    });
    laneRowOf_.assign(series_.size(), -1);
    for (std::size_t row = 0; row < bits.size(); ++row) {
        laneRowOf_[bits[row]] = static_cast<int>(row);
    }
    laneRows_ = static_cast<int>(bits.size());
}

double ChartCatalogue::DrawnValue(std::size_t index, double value) const
{
    const int row = laneRowOf_[index];
    if (row < 0) {
        return value;
    }
    return laneRows_ - 1 - row + kBitLow + kBitHeight * value;
}

void ChartCatalogue::FillGraph(std::size_t index, ChartScale scale)
{
    const ChartSeries& series = series_[index];
    std::vector<int>& pointOf = pointOfData_[index];
    QVector<QCPGraphData> data;
    data.reserve(series.PointCount());
    if (scale == ChartScale::Samples) {
        pointOf.resize(series.Values.size());
        std::iota(pointOf.begin(), pointOf.end(), 0);
        for (int p = 0; p < series.PointCount(); ++p) {
            data.append(
                QCPGraphData(p + 1, DrawnValue(index, series.Values[static_cast<std::size_t>(p)])));
        }
        SetGraphData(index, data);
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
        // A point without a value between two passes breaks the line. A
        // step is drawn on to the next key, so for a step line the break
        // stands at the pass's last point.
        if (k > 0 && instantOf(p) - instantOf(timed[k - 1]) > kPassGapMs) {
            const double last = InstantKey(instantOf(timed[k - 1]));
            const double between = series.Steps ? last : (InstantKey(instantOf(p)) + last) / 2;
            data.append(QCPGraphData(between, qQNaN()));
            pointOf.push_back(-1);
        }
        data.append(QCPGraphData(InstantKey(instantOf(p)),
                                 DrawnValue(index, series.Values[static_cast<std::size_t>(p)])));
        pointOf.push_back(p);
    }
    SetGraphData(index, data);
}

// Sets a graph's sorted data and its points that stand alone between breaks
// (or ends).
void ChartCatalogue::SetGraphData(std::size_t index, const QVector<QCPGraphData>& data)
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

int ChartCatalogue::PointCount() const
{
    return series_.empty() ? 0 : series_.front().PointCount();
}

int ChartCatalogue::LongestSeriesLength() const
{
    int longest = 0;
    for (const ChartSeries& one : series_) {
        longest = std::max(longest, one.PointCount());
    }
    return longest;
}

int ChartCatalogue::TimelessPointCount() const
{
    int count = 0;
    for (const ChartSeries& series : series_) {
        count += static_cast<int>(
            std::count(series.InstantMs.begin(), series.InstantMs.end(), kNoInstant));
    }
    return count;
}

QCPGraph* ChartCatalogue::Graph(int index) const
{
    return index >= 0 && index < static_cast<int>(graphs_.size())
               ? graphs_[static_cast<std::size_t>(index)]
               : nullptr;
}

void ChartCatalogue::SetAxes(std::size_t index, QCPAxis* keyAxis, QCPAxis* valueAxis)
{
    for (QCPGraph* graph : {graphs_[index], loneGraphs_[index]}) {
        graph->setKeyAxis(keyAxis);
        graph->setValueAxis(valueAxis);
    }
}

void ChartCatalogue::ShowMarkers(std::size_t index, bool shown)
{
    graphs_[index]->setScatterStyle(shown ? MarkerStyle()
                                          : QCPScatterStyle(QCPScatterStyle::ssNone));
}

bool ChartCatalogue::MarkersShown(int index) const
{
    const QCPGraph* graph = Graph(index);
    return graph != nullptr && graph->scatterStyle().shape() != QCPScatterStyle::ssNone;
}

int ChartCatalogue::PointOf(std::size_t index, int dataIndex) const
{
    return pointOfData_[index][static_cast<std::size_t>(dataIndex)];
}

std::vector<ShownPoint> ChartCatalogue::PointsWithin(const QCPRange& keys) const
{
    std::vector<ShownPoint> shown;
    for (std::size_t i = 0; i < graphs_.size(); ++i) {
        const auto data = graphs_[i]->data();
        const auto first = data->constBegin();
        const auto end = data->findEnd(keys.upper, false);
        for (auto it = data->findBegin(keys.lower, false); it != end; ++it) {
            const int point = pointOfData_[i][static_cast<std::size_t>(it - first)];
            if (point >= 0) {
                shown.push_back({static_cast<int>(i), point, it->key});
            }
        }
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](const ShownPoint& a, const ShownPoint& b) { return a.Key < b.Key; });
    return shown;
}

}  // namespace corvane
