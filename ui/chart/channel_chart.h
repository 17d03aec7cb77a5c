// SPDX-License-Identifier: GPL-3.0-or-later
// ChannelChart: the operator's chart of telemetry series.
//
// On the sample scale point i of a series sits at x = i, evenly spaced, and
// the x axis carries the labels the window gives for sample numbers, only as
// many as fit side by side. On the time scale each point sits at the UTC
// instant of its own timestamp; a long pause between two points (the time
// between passes) breaks the line, and points without a time are left out
// and counted in a note. Every series has its own colour; with more than one
// the legend names them with their units. Every unit, and the EDAC count,
// reads on a value axis of its own in a fixed order; status bits are drawn
// in a lane above the plot, one named row per bit. The limits of a series
// are dashed lines on its value axis, yellow and red, while shown.
// Markers are drawn only while a series' visible points are far enough apart.
//
// The view: dragging a rectangle zooms into it, the wheel zooms the time or
// sample axis around the cursor (with Shift the values), dragging with the
// middle button or with Ctrl pans, a double-click or Escape returns to the
// full view. The full view follows the newest points as series grow; a zoom
// or a pan keeps the view where the user put it until FitAll(). Moving the
// mouse reads out the point nearest the cursor.
//
// The chart takes the events and leaves the work to its parts: the catalogue
// of series and their graphs, the axes, the view and the read-out.
#pragma once

#include <qcustomplot.h>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "ui/chart/chart_axes.h"
#include "ui/chart/chart_catalogue.h"
#include "ui/chart/chart_limit_lines.h"
#include "ui/chart/chart_readout.h"
#include "ui/chart/chart_series.h"
#include "ui/chart/chart_view.h"

namespace corvane {

class ChannelChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit ChannelChart(QWidget* parent = nullptr);

    // labelOf(i) labels sample number i on the sample scale; it is asked only
    // for the numbers that get a visible label.
    void SetSampleLabels(std::function<QString(int)> labelOf);
    // Charts these series, in legend order, on the current scale.
    void SetSeries(std::vector<ChartSeries> series);
    const std::vector<ChartSeries>& Series() const { return catalogue_.Series(); }

    void SetScale(ChartScale scale);
    ChartScale Scale() const { return view_.Scale(); }

    // The points of the first series.
    int PointCount() const { return catalogue_.PointCount(); }
    // The labels on the x axis, in order, as the user reads them.
    QStringList VisibleLabels() const { return axes_.VisibleLabels(); }
    // The note about points left out of the time scale; empty when none is.
    QString TimeNote() const { return view_.TimeNote(); }
    // A note in the middle of the plot, such as "no samples"; an empty text
    // takes it away.
    void ShowNote(const QString& text) { view_.ShowNote(text); }
    QString Note() const { return view_.Note(); }
    // The graph of series `index`, and whether its markers are drawn.
    QCPGraph* SeriesGraph(int index) const { return catalogue_.Graph(index); }
    bool MarkersShown(int index) const { return catalogue_.MarkersShown(index); }
    // The value axis series `index` reads on.
    QCPAxis* SeriesAxis(int index) const;
    // The value axes in use, in their fixed order (left, right, left, ...).
    const std::vector<QCPAxis*>& ValueAxes() const { return axes_.ValueAxes(); }
    // The lane of status bits, nullptr while none is charted, and the
    // captions of its rows, top down.
    QCPAxisRect* BitLane() const { return axes_.Lane(); }
    QStringList LaneCaptions() const { return axes_.LaneCaptions(); }

    // The limit lines of the charted series; a chart following the newest
    // fits its values again, as the lines near them count in the fit.
    void SetLimitLinesShown(bool shown);
    const std::vector<QCPItemLine*>& LimitLines() const { return limitLines_.Lines(); }

    // The full view, kept as the series grow (see SetFollowNewest).
    void FitAll();
    // Fits every value axis to the points within the shown key range.
    void FitY();
    // While following, every change of the series shows all of them; else
    // the view stays where it is.
    void SetFollowNewest(bool follow);
    bool FollowsNewest() const { return view_.FollowsNewest(); }

    // The text read out about the point nearest the mouse; empty when none.
    QString ReadOut() const { return readOut_.Text(); }
    // The points within the shown key range, ordered by key and then by
    // legend order (points of one series under one key in their order).
    std::vector<ShownPoint> ShownPoints() const;
    // Draws the chart as shown, without the read-out, with `draw`.
    void DrawAsShown(const std::function<void()>& draw) { readOut_.DrawWithout(draw); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void processRectZoom(QRect rect, QMouseEvent* event) override;

private:
    void Rebuild();
    void OnKeyRangeChanged();

    ChartCatalogue catalogue_;
    ChartLimitLines limitLines_;
    ChartAxes axes_;
    ChartView view_;
    ChartReadOut readOut_;
};

}  // namespace corvane
