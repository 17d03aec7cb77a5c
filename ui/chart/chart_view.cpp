// SPDX-License-Identifier: GPL-3.0-or-later
// The view of ChannelChart: zoom and pan by mouse and keyboard, the full
// view that follows growing series, what follows a change of the key range,
// and the markers that are drawn only while points stand apart.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/chart/channel_chart.h"

namespace corvane {
namespace {

constexpr double kMarkerSize = 5.0;
// Markers closer than this, in pixels, would merge into a solid band.
constexpr double kMarkerSpacing = 2 * kMarkerSize;

// Whether most neighbouring points of `graph` within the key range lie at
// least kMarkerSpacing pixels apart.
bool PointsStandApart(const QCPGraph& graph, double plotWidth)
{
    const QCPAxis* keys = graph.keyAxis();
    const auto data = graph.data();
    const auto begin = data->findBegin(keys->range().lower, false);
    const auto end = data->findEnd(keys->range().upper, false);
    const auto shown = static_cast<double>(end - begin);
    // The gaps between n points sum to at most the plot's width, so when n
    // is large more than half of them must be narrow.
    if (shown < 2 || shown > 2 * plotWidth / kMarkerSpacing + 1) {
        return shown == 1;
    }
    std::vector<double> gaps;
    for (auto it = begin + 1; it != end; ++it) {
        if (!std::isnan(it->value) && !std::isnan((it - 1)->value)) {
            gaps.push_back(
                std::abs(keys->coordToPixel(it->key) - keys->coordToPixel((it - 1)->key)));
        }
    }
    if (gaps.empty()) {
        return true;
    }
    const auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
    std::nth_element(gaps.begin(), middle, gaps.end());
    return *middle >= kMarkerSpacing;
}

// A pan drags with the middle button, or with the left one and Ctrl.
bool StartsPan(const QMouseEvent& event)
{
    return event.button() == Qt::MiddleButton ||
           (event.button() == Qt::LeftButton && event.modifiers().testFlag(Qt::ControlModifier));
}

// The library drags the view with the left button; a pan hands it the
// same event as if made with that button.
QMouseEvent AsLeftButtonDrag(const QMouseEvent& event)
{
    const bool released = event.type() == QEvent::MouseButtonRelease;
    return QMouseEvent(event.type(), event.position(), event.globalPosition(),
                       event.type() == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                       released ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
}

}  // namespace

void ChannelChart::SetUpInteractions()
{
    setInteractions(QCP::iRangeDrag);
    setSelectionRectMode(QCP::srmZoom);
    axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    axisRect()->setRangeDragAxes({xAxis}, {yAxis, yAxis2});
    axisRect()->setRangeZoomAxes({xAxis}, {yAxis, yAxis2});
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void ChannelChart::FitAll() { SetFollowNewest(true); }

void ChannelChart::SetFollowNewest(bool follow)
{
    followNewest_ = follow;
    if (follow) {
        FitKeys();
        FitValues();
        replot(rpQueuedReplot);
    }
}

std::vector<ShownPoint> ChannelChart::ShownPoints() const
{
    std::vector<ShownPoint> shown;
    const QCPRange keys = xAxis->range();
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

void ChannelChart::mousePressEvent(QMouseEvent* event)
{
    if (!StartsPan(*event)) {
        QCustomPlot::mousePressEvent(event);
        return;
    }
    panning_ = true;
    setSelectionRectMode(QCP::srmNone);
    QMouseEvent drag = AsLeftButtonDrag(*event);
    QCustomPlot::mousePressEvent(&drag);
}

void ChannelChart::mouseMoveEvent(QMouseEvent* event)
{
    if (!panning_) {
        QCustomPlot::mouseMoveEvent(event);
        if (event->buttons() == Qt::NoButton) {
            ShowReadOut(event->position());
        }
        return;
    }
    followNewest_ = false;
    QMouseEvent drag = AsLeftButtonDrag(*event);
    QCustomPlot::mouseMoveEvent(&drag);
}

void ChannelChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (!panning_) {
        QCustomPlot::mouseReleaseEvent(event);
        return;
    }
    QMouseEvent drag = AsLeftButtonDrag(*event);
    QCustomPlot::mouseReleaseEvent(&drag);
    panning_ = false;
    setSelectionRectMode(QCP::srmZoom);
}

void ChannelChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    FitAll();
}

// The wheel zooms the keys around the cursor; with Shift the values. The
// library would first hit-test every graph to find the axis rect under the
// cursor, which costs as much as drawing them; the chart has one axis rect,
// so the wheel scales its zoom axes at once, by the library's zoom factor.
void ChannelChart::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const QPointF pos = event->position();
    if (!axisRect()->rect().contains(pos.toPoint())) {
        return;
    }
    const Qt::Orientation orientation =
        event->modifiers().testFlag(Qt::ShiftModifier) ? Qt::Vertical : Qt::Horizontal;
    const double steps = event->angleDelta().y() / double(QWheelEvent::DefaultDeltasPerStep);
    const double factor = std::pow(axisRect()->rangeZoomFactor(orientation), steps);
    for (QCPAxis* axis : axisRect()->rangeZoomAxes(orientation)) {
        const double at = axis->pixelToCoord(orientation == Qt::Horizontal ? pos.x() : pos.y());
        axis->scaleRange(factor, at);
    }
    followNewest_ = false;
    replot(rpQueuedReplot);
}

void ChannelChart::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        FitAll();
        return;
    }
    QCustomPlot::keyPressEvent(event);
}

void ChannelChart::processRectZoom(QRect rect, QMouseEvent* event)
{
    followNewest_ = false;
    QCustomPlot::processRectZoom(rect, event);
}

QCPScatterStyle ChannelChart::MarkerStyle()
{
    return QCPScatterStyle(QCPScatterStyle::ssDisc, kMarkerSize);
}

void ChannelChart::UpdateMarkers()
{
    const double plotWidth = std::max(1, axisRect()->width() > 0 ? axisRect()->width() : width());
    for (QCPGraph* graph : graphs_) {
        const bool marked = PointsStandApart(*graph, plotWidth);
        graph->setScatterStyle(marked ? MarkerStyle() : QCPScatterStyle(QCPScatterStyle::ssNone));
    }
}

void ChannelChart::OnKeyRangeChanged()
{
    UpdateMarkers();
    UpdateTimeAxisLabel();
}

}  // namespace corvane
