// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/channel_chart.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace corvane {
namespace {

// The library drags the view with the left button; a pan hands it the
// same event as if made with that button.
QMouseEvent AsLeftButtonDrag(const QMouseEvent& event)
{
    // A move reports no changed button; a press or release reports the left button, and after a
    // release no button is held.
    const bool released = event.type() == QEvent::MouseButtonRelease;
    return QMouseEvent(event.type(), event.position(), event.globalPosition(),
                       event.type() == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                       released ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
}

}  // namespace

ChannelChart::ChannelChart(QWidget* parent)
    : QCustomPlot(parent),
      catalogue_(*this),
      limitLines_(*this, catalogue_),
      axes_(*this, catalogue_, limitLines_),
      view_(*this, catalogue_),
      readOut_(*this, catalogue_)
{
    // Antialiasing is switched off for every element, both by clearing the antialiased set and by
    // naming all elements as not antialiased.
    setAntialiasedElements(QCP::aeNone);
    setNotAntialiasedElements(QCP::aeAll);
    // Every key-range change, whether from a zoom, a pan or a fit, updates the markers and, on the
    // time scale, the axis label.
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            &ChannelChart::OnKeyRangeChanged);
    // Goes through Rebuild with no series, so the axes, the lane and the ticker start in their
    // empty state.
    SetSeries({});
}

void ChannelChart::SetSampleLabels(std::function<QString(int)> labelOf)
{
    axes_.SetSampleLabels(std::move(labelOf));
}

void ChannelChart::SetSeries(std::vector<ChartSeries> series)
{
    catalogue_.SetSeries(std::move(series));
    Rebuild();
}

void ChannelChart::SetScale(ChartScale scale)
{
    view_.SetScale(scale);
    Rebuild();
}

void ChannelChart::Rebuild()
{
    // The points are placed for the scale first, because the ticker reads the longest series and
    // the axis assignment reads the graphs.
    catalogue_.PlaceOn(view_.Scale());
    axes_.UseTicker(view_.Scale());
    view_.ShowTimeNote();
    // The units each axis read before reassignment, so that a kept view refits only the axes whose
    // units changed.
    const ChartAxes::UnitsOfAxes unitsBefore = axes_.Units();
    axes_.AssignValueAxes();
    // Limit lines are placed after the axes are assigned, since they stand on a series' value axis
    // and the value fit takes nearby limits in.
    limitLines_.Place();
    if (view_.FollowsNewest()) {
        view_.FitKeys();
        axes_.FitValues();
    } else {
        axes_.KeepOrFitValues(unitsBefore);
    }
    readOut_.Hide();
    // The markers depend on the plot's width in pixels, known once laid out.
    setViewport(rect());
    updateLayout();
    view_.UpdateMarkers();
    replot(rpQueuedReplot);
}

QCPAxis* ChannelChart::SeriesAxis(int index) const
{
    const QCPGraph* graph = SeriesGraph(index);
    return graph != nullptr ? graph->valueAxis() : nullptr;
}

void ChannelChart::SetLimitLinesShown(bool shown)
{
    limitLines_.SetShown(shown);
    // Only the full view refits; a view the user zoomed keeps its value ranges.
    if (view_.FollowsNewest()) {
        axes_.FitValues();
    }
    replot(rpQueuedReplot);
}

void ChannelChart::FitAll() { SetFollowNewest(true); }

void ChannelChart::FitY()
{
    axes_.FitValuesToShownKeys();
    replot(rpQueuedReplot);
}

void ChannelChart::SetFollowNewest(bool follow)
{
    view_.SetFollowNewest(follow);
    if (follow) {
        view_.FitKeys();
        axes_.FitValues();
        replot(rpQueuedReplot);
    }
}

std::vector<ShownPoint> ChannelChart::ShownPoints() const
{
    return catalogue_.PointsWithin(xAxis->range());
}

void ChannelChart::OnKeyRangeChanged()
{
    view_.UpdateMarkers();
    if (view_.Scale() == ChartScale::Time) {
        axes_.UpdateTimeAxisLabel();
    }
}

void ChannelChart::resizeEvent(QResizeEvent* event)
{
    // The lane is sized before the base class lays out, because its height is a share of the
    // chart's height.
    axes_.SizeLane();
    QCustomPlot::resizeEvent(event);
    view_.UpdateMarkers();
}

void ChannelChart::mousePressEvent(QMouseEvent* event)
{
    // When the view does not start a pan, the base class handles the press, for example to begin a
    // rectangle zoom.
    if (!view_.StartPan(*event)) {
        QCustomPlot::mousePressEvent(event);
        return;
    }
    QMouseEvent drag = AsLeftButtonDrag(*event);
    QCustomPlot::mousePressEvent(&drag);
}

void ChannelChart::mouseMoveEvent(QMouseEvent* event)
{
    if (!view_.Panning()) {
        QCustomPlot::mouseMoveEvent(event);
        // The read-out follows the mouse only while no button is held, so it stays out of drags.
        if (event->buttons() == Qt::NoButton) {
            readOut_.ShowNearest(event->position());
        }
        return;
    }
    // Any pan leaves the full view, so growing series no longer move the view.
    view_.SetFollowNewest(false);
    QMouseEvent drag = AsLeftButtonDrag(*event);
    QCustomPlot::mouseMoveEvent(&drag);
}

void ChannelChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (!view_.Panning()) {
        QCustomPlot::mouseReleaseEvent(event);
        return;
    }
    QMouseEvent drag = AsLeftButtonDrag(*event);
    QCustomPlot::mouseReleaseEvent(&drag);
    // The pan ends only after the base class has seen the rewritten release, which ends its drag.
    view_.EndPan();
}

void ChannelChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Accepted here and not passed on, so the base class does nothing else with the double-click.
    event->accept();
    FitAll();
}

void ChannelChart::wheelEvent(QWheelEvent* event)
{
    // The view handles the whole wheel zoom; the base class never sees the event.
    event->accept();
    view_.WheelZoom(*event);
}

void ChannelChart::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        FitAll();
        return;
    }
    QCustomPlot::keyPressEvent(event);
}

void ChannelChart::leaveEvent(QEvent* event)
{
    readOut_.Hide();
    QCustomPlot::leaveEvent(event);
}

void ChannelChart::processRectZoom(QRect rect, QMouseEvent* event)
{
    // A rectangle zoom also leaves the full view before the zoom is applied.
    view_.SetFollowNewest(false);
    QCustomPlot::processRectZoom(rect, event);
}

}  // namespace corvane
