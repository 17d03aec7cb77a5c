// SPDX-License-Identifier: GPL-3.0-or-later
// ChannelChart: the operator's chart of telemetry series.
//
// On the sample scale point i of a series sits at x = i, evenly spaced, and
// the x axis carries the labels the window gives for sample numbers, only as
// many as fit side by side. On the time scale each point sits at the UTC
// instant of its own timestamp; a long pause between two points (the time
// between passes) breaks the line, and points without a time are left out
// and counted in a note. Every series has its own colour; with more than one
// the legend names them with their units, the first unit reads on the left
// axis, a second on the right, further ones on whichever fits them best.
// Markers are drawn only while a series' visible points are far enough apart.
//
// The view: dragging a rectangle zooms into it, the wheel zooms the time or
// sample axis around the cursor (with Shift the values), dragging with the
// middle button or with Ctrl pans, a double-click or Escape returns to the
// full view. The full view follows the newest points as series grow; a zoom
// or a pan keeps the view where the user put it until FitAll(). Moving the
// mouse reads out the point nearest the cursor.
#pragma once

#include <qcustomplot.h>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <vector>

#include "ui/chart/chart_series.h"

namespace corvane {

class SampleLabelTicker;

enum class ChartScale { Samples, Time };

// A point within the shown key range: series index, point index in it, key.
struct ShownPoint {
    int Series = 0;
    int Point = 0;
    double Key = 0;
};

class ChannelChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit ChannelChart(QWidget* parent = nullptr);

    // labelOf(i) labels sample number i on the sample scale; it is asked only
    // for the numbers that get a visible label.
    void SetSampleLabels(std::function<QString(int)> labelOf);
    // Charts these series, in legend order, on the current scale.
    void SetSeries(std::vector<ChartSeries> series);
    const std::vector<ChartSeries>& Series() const { return series_; }

    void SetScale(ChartScale scale);
    ChartScale Scale() const { return scale_; }

    // The points of the first series.
    int PointCount() const;
    // The labels on the x axis, in order, as the user reads them.
    QStringList VisibleLabels() const;
    // The note about points left out of the time scale; empty when none is.
    QString TimeNote() const { return timeNoteText_; }
    // A note in the middle of the plot, such as "no samples"; an empty text
    // takes it away.
    void ShowNote(const QString& text);
    QString Note() const { return noteText_; }
    // The graph of series `index`, and whether its markers are drawn.
    QCPGraph* SeriesGraph(int index) const;
    bool MarkersShown(int index) const;
    // The value axis series `index` reads on.
    QCPAxis* SeriesAxis(int index) const;

    // The full view, kept as the series grow (see SetFollowNewest).
    void FitAll();
    // Fits every value axis to the points within the shown key range.
    void FitY();
    // While following, every change of the series shows all of them; else
    // the view stays where it is.
    void SetFollowNewest(bool follow);
    bool FollowsNewest() const { return followNewest_; }

    // The text read out about the point nearest the mouse; empty when none.
    QString ReadOut() const { return readOutText_; }
    // The points within the shown key range, ordered by key and then by
    // legend order (points of one series under one key in their order).
    std::vector<ShownPoint> ShownPoints() const;
    // Draws the chart as shown, without the read-out, with `draw`.
    void DrawAsShown(const std::function<void()>& draw);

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
    void SetUpAxes();
    void SetUpLegend();
    void SetUpInteractions();
    void SetUpReadOut();
    void Rebuild();
    void AssignColours();
    void FillGraph(int index);
    void SetGraphData(std::size_t index, const QVector<QCPGraphData>& data);
    void AssignValueAxes();
    void ShowLegend(bool shown);
    void ShowTimeNote(int timeless);
    void SetUpNotes();
    void UseSampleTicker();
    void UseTimeTicker();
    void FitKeys();
    void FitValues();
    void KeepOrFitValues(const std::map<QCPAxis*, QStringList>& groupsBefore);
    void FitValueAxis(QCPAxis* axis, const QCPRange& keys);
    int TimelessPointCount() const;
    void UpdateMarkers();
    static QCPScatterStyle MarkerStyle();
    void UpdateTimeAxisLabel();
    void OnKeyRangeChanged();
    void ShowReadOut(const QPointF& pos);
    void HideReadOut();
    QString ReadOutText(int series, int point) const;

    std::vector<ChartSeries> series_;
    std::vector<QCPGraph*> graphs_;
    // For each graph, its points that stand alone between two breaks: a line
    // cannot show them, so they are always marked.
    std::vector<QCPGraph*> loneGraphs_;
    std::map<SeriesKey, int> colourIndex_;
    // For each graph, the series point each data point shows (-1: a break).
    std::vector<std::vector<int>> pointOfData_;
    ChartScale scale_ = ChartScale::Samples;
    QSharedPointer<SampleLabelTicker> sampleTicker_;
    std::map<QCPAxis*, QStringList> unitsOfAxis_;  // what each value axis reads
    QCPItemText* timeNote_ = nullptr;
    QString timeNoteText_;
    QCPItemText* note_ = nullptr;
    QString noteText_;
    QCPItemTracer* readOutMark_ = nullptr;
    QCPItemText* readOutLabel_ = nullptr;
    QString readOutText_;
    bool followNewest_ = true;
    bool panning_ = false;
};

}  // namespace corvane
