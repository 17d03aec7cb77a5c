// ChannelChart: the chart of one channel's samples, one point per sample
// with its label on the category axis, and the drop target for log files.
//
// Only as many category labels are placed as fit side by side, so a run of
// 32767 samples charts quickly and its labels stay readable.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QtCharts/QChartView>
#include <functional>
#include <span>

QT_BEGIN_NAMESPACE
class QCategoryAxis;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace corvane {

class ChannelChart : public QChartView {
    Q_OBJECT
public:
    explicit ChannelChart(QWidget* parent = nullptr);

    // Charts values[i - 1] as point i; labelOf(i) is the label of point i and
    // is asked only for the points that get a visible label.
    void ShowSamples(std::span<const double> values, const std::function<QString(int)>& labelOf);

    int PointCount() const;
    // The labels on the category axis, in order, as the user reads them.
    QStringList VisibleLabels() const;

    // A note in the middle of the plot, such as "no samples"; an empty text
    // takes it away.
    void ShowNote(const QString& text);
    QString Note() const;

    // Drops are refused while a decode run is in progress.
    void SetDropsEnabled(bool enabled) { dropsEnabled_ = enabled; }

signals:
    void FilesDropped(const QList<QUrl>& urls);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetValueRange(std::span<const double> values);
    void SetCategoryLabels(int count, const std::function<QString(int)>& labelOf);
    int LabelCapacity(const QString& widestLabel) const;

    QLineSeries* series_;
    QCategoryAxis* categoryAxis_;
    QValueAxis* valueAxis_;
    QGraphicsRectItem* noteBox_ = nullptr;  // clears the grid under the note
    QGraphicsSimpleTextItem* note_ = nullptr;
    bool dropsEnabled_ = true;
};

}  // namespace corvane
