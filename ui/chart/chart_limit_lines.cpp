// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_limit_lines.h"

#include <algorithm>
#include <array>
#include <optional>

#include "ui/chart/chart_colours.h"

namespace corvane {
namespace {

// A line runs from the plot's left edge to its right one, whatever the
// key axis shows.
constexpr double kLeftEdge = 0.0;
// With AddLine typing the x position as a ratio of the axis rect, 0 and 1 are the rect's left and
// right edges, so a line keeps spanning the plot as the key range pans or zooms, with no update.
constexpr double kRightEdge = 1.0;
// Beneath the graphs, so no point hides behind a line.
constexpr const char* kLineLayer = "grid";

// One limit of a series: empty when the limits do not set it, with the colour its line is drawn
// in.
struct Threshold {
    std::optional<double> Value;
    QRgb Colour;
};

// Four entries, in the order red low, yellow low, yellow high, red high; Place skips those without
// a value.
std::array<Threshold, 4> ThresholdsOf(const Limits& limits)
{
    return {{{limits.RedLow, kRedLimitLine},
             {limits.YellowLow, kYellowLimitLine},
             {limits.YellowHigh, kYellowLimitLine},
             {limits.RedHigh, kRedLimitLine}}};
}

}  // namespace

ChartLimitLines::ChartLimitLines(QCustomPlot& plot, const ChartCatalogue& catalogue)
    : plot_(plot), catalogue_(catalogue)
{
}

// Redraws at once: hiding removes every line, and showing draws them for the series as they now
// stand.
void ChartLimitLines::SetShown(bool shown)
{
    shown_ = shown;
    Place();
}

void ChartLimitLines::Place()
{
    // Clearing first removes the lines of series no longer charted; with shown_ false the plot
    // keeps no limit line at all.
    Clear();
    if (!shown_) {
        return;
    }
    const std::vector<ChartSeries>& series = catalogue_.Series();
    for (std::size_t i = 0; i < series.size(); ++i) {
        const QCPGraph* graph = catalogue_.Graph(static_cast<int>(i));
        // Series without limits, without a graph, or with a LaneRowOf of zero or more get no
        // lines.
        if (!series[i].Limit || graph == nullptr || catalogue_.LaneRowOf(i) >= 0) {
            continue;
        }
        for (const Threshold& threshold : ThresholdsOf(*series[i].Limit)) {
            if (threshold.Value) {
                AddLine(graph->valueAxis(), *threshold.Value, QColor::fromRgb(threshold.Colour));
            }
        }
    }
}

std::vector<double> ChartLimitLines::ValuesOn(const QCPAxis* axis) const
{
    std::vector<double> values;
    for (const QCPItemLine* line : lines_) {
        // The start point's value axis is the one AddLine gave it, and its y coordinate is the
        // limit in plot coordinates.
        if (line->start->valueAxis() == axis) {
            values.push_back(line->start->coords().y());
        }
    }
    return values;
}

void ChartLimitLines::Clear()
{
    for (QCPItemLine* line : lines_) {
        plot_.removeItem(line);
    }
    lines_.clear();
}

void ChartLimitLines::AddLine(QCPAxis* axis, double value, const QColor& colour)
{
    // Two series on one axis with an equal limit of one colour share a line: two channels on the
    // left axis, both with RedHigh 50, add the red line at 50 once. An equal value in another
    // colour still gets its own line.
    const bool drawn = std::any_of(lines_.begin(), lines_.end(), [&](const QCPItemLine* line) {
        return line->start->valueAxis() == axis && line->start->coords().y() == value &&
               line->pen().color() == colour;
    });
    if (drawn) {
        return;
    }
    auto* line = new QCPItemLine(&plot_);
    line->setLayer(kLineLayer);
    line->setSelectable(false);
    // Clipped to the axis rect, so a limit outside the shown value range is not drawn over the
    // axes.
    line->setClipAxisRect(plot_.axisRect());
    QPen pen(colour, kLimitLineWidth, Qt::DashLine);
    // A cosmetic pen keeps its width in device pixels whatever scaling the painter applies.
    pen.setCosmetic(true);
    line->setPen(pen);
    for (QCPItemPosition* end : {line->start, line->end}) {
        end->setAxisRect(plot_.axisRect());
        end->setAxes(plot_.xAxis, axis);
        end->setTypeX(QCPItemPosition::ptAxisRectRatio);
        end->setTypeY(QCPItemPosition::ptPlotCoords);
    }
    line->start->setCoords(kLeftEdge, value);
    line->end->setCoords(kRightEdge, value);
    lines_.push_back(line);
}

}  // namespace corvane
