// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_readout.h"

#include <QLocale>
#include <cmath>
#include <limits>

#include "output/number_format.h"
#include "ui/common/window_style.h"

namespace corvane {
namespace {

constexpr double kReadOutInset = 0.01;
constexpr double kMarkSize = 9.0;
// The read-out draws on the library's top layer, which repaints alone.
constexpr const char* kReadOutLayer = "overlay";

// Points whose keys lie this far from the cursor's, in pixels, are weighed,
// and the nearest on either side beyond.
constexpr double kReadOutReach = 40.0;

struct Nearest {
    int DataIndex = -1;
    double Distance = std::numeric_limits<double>::max();
};

// The data point of `graph` nearest `pos` in pixels within `plot`; breaks
// do not count.
Nearest NearestDataPoint(const QCPGraph& graph, const QPointF& pos, const QRect& plot)
{
    const QCPAxis* keys = graph.keyAxis();
    const auto data = graph.data();
    const double a = keys->pixelToCoord(pos.x() - kReadOutReach);
    const double b = keys->pixelToCoord(pos.x() + kReadOutReach);
    auto begin = data->findBegin(std::min(a, b), true);
    auto end = data->findEnd(std::max(a, b), true);
    while (begin != data->constBegin() && std::isnan(begin->value)) {
        --begin;
    }
    while (end != data->constEnd() && end != begin && std::isnan((end - 1)->value)) {
        ++end;
    }
    Nearest nearest;
    for (auto it = begin; it != end; ++it) {
        if (std::isnan(it->value)) {
            continue;
        }
        const QPointF pixel = graph.coordsToPixels(it->key, it->value);
        const double distance = QLineF(pixel, pos).length();
        if (plot.contains(pixel.toPoint()) && distance < nearest.Distance) {
            nearest = {static_cast<int>(it - data->constBegin()), distance};
        }
    }
    return nearest;
}

// Both texts read with the decimal separator of the record boxes.
QString WithLocaleSeparator(QString text)
{
    return text.replace('.', QChar(LocaleDecimalSeparator()));
}

// The shortest text that reads back as the same double.
QString FullValueText(double value)
{
    return WithLocaleSeparator(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

// A channel's value as its record box shows it; the EDAC count and the
// status bits are whole numbers, shown whole as the window shows them.
QString ShortValueText(const ChartSeries& series, double value)
{
    if (series.Key.What != SeriesKey::Kind::Channel) {
        return FullValueText(value);
    }
    return QString::fromStdString(FormatFixed2(value, LocaleDecimalSeparator()));
}

QString WithUnit(const QString& value, const QString& unit)
{
    return unit.isEmpty() ? value : value + " " + unit;
}

}  // namespace

ChartReadOut::ChartReadOut(QCustomPlot& plot, const ChartCatalogue& catalogue)
    : plot_(plot), catalogue_(catalogue)
{
    mark_ = new QCPItemTracer(&plot_);
    mark_->setStyle(QCPItemTracer::tsCircle);
    mark_->setSize(kMarkSize);
    mark_->setLayer(kReadOutLayer);
    mark_->setVisible(false);
    label_ = new QCPItemText(&plot_);
    label_->position->setType(QCPItemPosition::ptAxisRectRatio);
    label_->position->setCoords(1.0 - kReadOutInset, kReadOutInset);
    label_->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
    label_->setFont(SansFont(kSmallPointSize));
    label_->setBrush(QBrush(Qt::white));
    label_->setPen(QPen(Qt::gray));
    label_->setPadding(QMargins(2, 1, 2, 1));
    label_->setLayer(kReadOutLayer);
    label_->setVisible(false);
}

// Of every graph's shown data point nearest `pos`, the nearest is read out:
// the plot's graphs while the mouse is over the plot, the status bits' over
// their lane.
void ChartReadOut::ShowNearest(const QPointF& pos)
{
    int bestGraph = -1;
    Nearest best;
    const std::vector<QCPGraph*>& graphs = catalogue_.Graphs();
    for (std::size_t i = 0; i < graphs.size(); ++i) {
        const QRect plot = graphs[i]->keyAxis()->axisRect()->rect();
        if (!plot.contains(pos.toPoint())) {
            continue;
        }
        const Nearest nearest = NearestDataPoint(*graphs[i], pos, plot);
        if (nearest.DataIndex >= 0 && nearest.Distance < best.Distance) {
            best = nearest;
            bestGraph = static_cast<int>(i);
        }
    }
    const int bestData = best.DataIndex;
    if (bestGraph < 0) {
        Hide();
        return;
    }
    const auto g = static_cast<std::size_t>(bestGraph);
    const auto point = graphs[g]->data()->at(bestData);
    mark_->setGraph(nullptr);
    mark_->position->setAxes(graphs[g]->keyAxis(), graphs[g]->valueAxis());
    mark_->setClipAxisRect(graphs[g]->keyAxis()->axisRect());
    mark_->position->setCoords(point->key, point->value);
    mark_->setPen(graphs[g]->pen());
    ShowText(bestGraph, catalogue_.PointOf(g, bestData));
    mark_->setVisible(true);
    label_->setVisible(true);
    plot_.layer(kReadOutLayer)->replot();
}

void ChartReadOut::Hide()
{
    text_.clear();
    plot_.setToolTip(QString());
    if (label_->visible()) {
        mark_->setVisible(false);
        label_->setVisible(false);
        plot_.layer(kReadOutLayer)->replot();
    }
}

// The label rounds the value as the record boxes do; the chart's tool tip
// gives it in full, for the operator who needs every digit.
void ChartReadOut::ShowText(int series, int point)
{
    const ChartSeries& shown = catalogue_.Series()[static_cast<std::size_t>(series)];
    const auto p = static_cast<std::size_t>(point);
    const double value = shown.Values[p];
    const QString timestamp = shown.TimestampOf ? shown.TimestampOf(p) : QString();
    text_ = QString("%1: %2, sample %3, %4")
                .arg(shown.Name, WithUnit(ShortValueText(shown, value), shown.Unit))
                .arg(point + 1)
                .arg(timestamp.isEmpty() ? QString("no timestamp") : timestamp);
    label_->setText(text_);
    plot_.setToolTip(WithUnit(FullValueText(value), shown.Unit));
}

void ChartReadOut::DrawWithout(const std::function<void()>& draw)
{
    const bool shown = label_->visible();
    mark_->setVisible(false);
    label_->setVisible(false);
    draw();
    mark_->setVisible(shown);
    label_->setVisible(shown);
}

}  // namespace corvane
