// SPDX-License-Identifier: GPL-3.0-or-later
// ChartCatalogue: the series the operator's chart shows and their graphs.
//
// On the sample scale point i of a series sits at x = i, evenly spaced. On
// the time scale each point sits at the UTC instant of its own timestamp; a
// long pause between two points (the time between passes) breaks the line,
// and points without a time are left out; a step line ends at the last
// point before the pause. Every series has its own colour, which it keeps
// while it is shown; with more than one the legend names those drawn by
// their values with their units. Status bits are drawn in a lane of rows,
// one per bit, in the order of their status byte and bit; a bit's graph
// then holds its row's place, not its 0/1 value. The catalogue knows which series point each data
// point of a graph shows.
#pragma once

#include <qcustomplot.h>
#include <map>
#include <vector>

#include "ui/chart/chart_series.h"

namespace corvane {

// A point within the shown key range: series index, point index in it, key.
struct ShownPoint {
    int Series = 0;
    int Point = 0;
    double Key = 0;
};

class ChartCatalogue {
public:
    // The diameter of a point's marker, in pixels.
    static constexpr double kMarkerSize = 5.0;

    // Draws the graphs into `plot` and names them in its legend.
    explicit ChartCatalogue(QCustomPlot& plot);

    // Takes these series, in legend order; PlaceOn() charts them.
    void SetSeries(std::vector<ChartSeries> series);
    const std::vector<ChartSeries>& Series() const { return series_; }
    // Makes a graph for every series with its points placed on `scale`.
    void PlaceOn(ChartScale scale);

    // The points of the first series.
    int PointCount() const;
    // The sample number of the last point of the longest series.
    int LongestSeriesLength() const;
    // The points of all series that have no time.
    int TimelessPointCount() const;

    // The graph of series `index`, or nullptr when there is none.
    QCPGraph* Graph(int index) const;
    const std::vector<QCPGraph*>& Graphs() const { return graphs_; }
    void SetAxes(std::size_t index, QCPAxis* keyAxis, QCPAxis* valueAxis);

    // The rows of the status-bit lane, and the row of series `index` (0 at
    // the top; -1 for a series drawn by its values). Row r spans the values
    // LaneRows() - 1 - r to LaneRows() - r.
    int LaneRows() const { return laneRows_; }
    int LaneRowOf(std::size_t index) const { return laneRowOf_[index]; }
    void ShowMarkers(std::size_t index, bool shown);
    bool MarkersShown(int index) const;

    // The series point data point `dataIndex` of graph `index` shows.
    int PointOf(std::size_t index, int dataIndex) const;
    // The points within `keys`, ordered by key and then by legend order
    // (points of one series under one key in their order).
    std::vector<ShownPoint> PointsWithin(const QCPRange& keys) const;

private:
    void SetUpLegend();
    void ShowLegend(bool shown);
    void ShowLegendOfValues();
    void MatchGraphsToSeries();
    void AssignColours();
    void AssignLaneRows();
    double DrawnValue(std::size_t index, double value) const;
    void FillGraph(std::size_t index, ChartScale scale);
    void SetGraphData(std::size_t index, const QVector<QCPGraphData>& data);

    QCustomPlot& plot_;
    std::vector<ChartSeries> series_;
    std::vector<QCPGraph*> graphs_;
    // For each graph, its points that stand alone between two breaks: a line
    // cannot show them, so they are always marked.
    std::vector<QCPGraph*> loneGraphs_;
    std::map<SeriesKey, int> colourIndex_;
    std::vector<int> laneRowOf_;
    int laneRows_ = 0;
    // For each graph, the series point each data point shows (-1: a break).
    std::vector<std::vector<int>> pointOfData_;
};

}  // namespace corvane
