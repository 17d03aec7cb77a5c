// SPDX-License-Identifier: GPL-3.0-or-later
// The read-out of ChannelChart: the point nearest the mouse is marked and
// named with its series, value and unit, sample number and timestamp.
#include <QLocale>
#include <cmath>
#include <limits>

#include "ui/chart/channel_chart.h"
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

QString ExactValueText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

void ChannelChart::SetUpReadOut()
{
    readOutMark_ = new QCPItemTracer(this);
    readOutMark_->setStyle(QCPItemTracer::tsCircle);
    readOutMark_->setSize(kMarkSize);
    readOutMark_->setLayer(kReadOutLayer);
    readOutMark_->setVisible(false);
    readOutLabel_ = new QCPItemText(this);
    readOutLabel_->position->setType(QCPItemPosition::ptAxisRectRatio);
    readOutLabel_->position->setCoords(1.0 - kReadOutInset, kReadOutInset);
    readOutLabel_->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
    readOutLabel_->setFont(SansFont(kSmallPointSize));
    readOutLabel_->setBrush(QBrush(Qt::white));
    readOutLabel_->setPen(QPen(Qt::gray));
    readOutLabel_->setPadding(QMargins(2, 1, 2, 1));
    readOutLabel_->setLayer(kReadOutLayer);
    readOutLabel_->setVisible(false);
}

// Of every graph's shown data point nearest `pos`, the nearest is read out.
void ChannelChart::ShowReadOut(const QPointF& pos)
{
    int bestGraph = -1;
    Nearest best;
    const QRect plot = axisRect()->rect();
    if (plot.contains(pos.toPoint())) {
        for (std::size_t i = 0; i < graphs_.size(); ++i) {
            const Nearest nearest = NearestDataPoint(*graphs_[i], pos, plot);
            if (nearest.DataIndex >= 0 && nearest.Distance < best.Distance) {
                best = nearest;
                bestGraph = static_cast<int>(i);
            }
        }
    }
    const int bestData = best.DataIndex;
    if (bestGraph < 0) {
        HideReadOut();
        return;
    }
    const auto g = static_cast<std::size_t>(bestGraph);
    const auto point = graphs_[g]->data()->at(bestData);
    readOutMark_->setGraph(nullptr);
    readOutMark_->position->setAxes(xAxis, graphs_[g]->valueAxis());
    readOutMark_->position->setCoords(point->key, point->value);
    readOutMark_->setPen(graphs_[g]->pen());
    readOutText_ = ReadOutText(bestGraph, pointOfData_[g][static_cast<std::size_t>(bestData)]);
    readOutLabel_->setText(readOutText_);
    readOutMark_->setVisible(true);
    readOutLabel_->setVisible(true);
    layer(kReadOutLayer)->replot();
}

void ChannelChart::HideReadOut()
{
    readOutText_.clear();
    if (readOutLabel_->visible()) {
        readOutMark_->setVisible(false);
        readOutLabel_->setVisible(false);
        layer(kReadOutLayer)->replot();
    }
}

QString ChannelChart::ReadOutText(int series, int point) const
{
    const ChartSeries& shown = series_[static_cast<std::size_t>(series)];
    const auto p = static_cast<std::size_t>(point);
    QString value = ExactValueText(shown.Values[p]);
    if (!shown.Unit.isEmpty()) {
        value += " " + shown.Unit;
    }
    const QString timestamp = shown.TimestampOf ? shown.TimestampOf(p) : QString();
    return QString("%1: %2, sample %3, %4")
        .arg(shown.Name, value)
        .arg(point + 1)
        .arg(timestamp.isEmpty() ? QString("no timestamp") : timestamp);
}

void ChannelChart::leaveEvent(QEvent* event)
{
    HideReadOut();
    QCustomPlot::leaveEvent(event);
}

void ChannelChart::DrawAsShown(const std::function<void()>& draw)
{
    const bool readOut = readOutLabel_->visible();
    readOutMark_->setVisible(false);
    readOutLabel_->setVisible(false);
    draw();
    readOutMark_->setVisible(readOut);
    readOutLabel_->setVisible(readOut);
}

}  // namespace corvane
