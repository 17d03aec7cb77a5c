// ChannelChart: the operator's chart of telemetry series, and the drop
// target for log files.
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
#pragma once

#include <qcustomplot.h>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

#include "ui/chart_series.h"

namespace corvane {

class SampleLabelTicker;

enum class ChartScale { Samples, Time };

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

    // Drops are refused while a decode run is in progress.
    void SetDropsEnabled(bool enabled) { dropsEnabled_ = enabled; }

signals:
    void FilesDropped(const QList<QUrl>& urls);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetUpAxes();
    void SetUpLegend();
    void Rebuild();
    void AssignColours();
    void FillGraph(int index);
    void AssignValueAxes();
    void ShowLegend(bool shown);
    void ShowTimeNote(int timeless);
    void SetUpNotes();
    void UseSampleTicker();
    void UseTimeTicker();
    void FitKeys();
    void FitValues();
    void FitValueAxis(QCPAxis* axis, const QCPRange& keys);
    int TimelessPointCount() const;
    void UpdateMarkers();
    void UpdateTimeAxisLabel();
    void OnKeyRangeChanged();

    std::vector<ChartSeries> series_;
    std::vector<QCPGraph*> graphs_;
    QHash<QString, int> colourIndex_;  // by series key
    // For each graph, the series point each data point shows (-1: a break).
    std::vector<std::vector<int>> pointOfData_;
    ChartScale scale_ = ChartScale::Samples;
    QSharedPointer<SampleLabelTicker> sampleTicker_;
    QCPItemText* timeNote_ = nullptr;
    QString timeNoteText_;
    QCPItemText* note_ = nullptr;
    QString noteText_;
    bool dropsEnabled_ = true;
};

}  // namespace corvane
