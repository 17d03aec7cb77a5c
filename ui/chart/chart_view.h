// SPDX-License-Identifier: GPL-3.0-or-later
// ChartView: what the operator's chart shows of its series.
//
// The scale places points at their sample numbers or their instants; the
// time scale notes how many points it leaves out for want of a time. The
// wheel zooms the time or sample axis around the cursor (with Shift the
// values), dragging with the middle button or with Ctrl pans. The full view
// follows the newest points as series grow; a zoom or a pan keeps the view
// where the user put it until the chart is fitted again. Markers are drawn
// only while a series' visible points are far enough apart. A note in the
// middle of the plot tells the window's news, such as "no samples".
#pragma once

#include <qcustomplot.h>
#include <QString>

#include "ui/chart/chart_catalogue.h"

class QMouseEvent;
class QWheelEvent;

namespace corvane {

class ChartView {
public:
    // Works on the key axis and the axis rect of `plot`, for the graphs of
    // `catalogue`.
    ChartView(QCustomPlot& plot, ChartCatalogue& catalogue);

    // The other scale has other keys: it starts following the newest.
    void SetScale(ChartScale scale);
    ChartScale Scale() const { return scale_; }

    void SetFollowNewest(bool follow);
    bool FollowsNewest() const { return followNewest_; }
    // Shows every point on the key axis.
    void FitKeys();

    // Whether `event` starts a pan; from then on the view pans until EndPan().
    bool StartPan(const QMouseEvent& event);
    bool Panning() const { return panning_; }
    void EndPan();
    void WheelZoom(const QWheelEvent& event);

    // Notes the points the time scale leaves out, or none on the sample scale.
    void ShowTimeNote();
    QString TimeNote() const { return timeNoteText_; }
    // An empty text takes the note away.
    void ShowNote(const QString& text);
    QString Note() const { return noteText_; }

    void UpdateMarkers();

private:
    void SetUpInteractions();
    void SetUpNotes();

    QCustomPlot& plot_;
    ChartCatalogue& catalogue_;
    ChartScale scale_ = ChartScale::Samples;
    bool followNewest_ = true;
    bool panning_ = false;
    QCPItemText* timeNote_ = nullptr;
    QString timeNoteText_;
    QCPItemText* note_ = nullptr;
    QString noteText_;
};

}  // namespace corvane
