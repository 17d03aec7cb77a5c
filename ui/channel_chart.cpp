/*
 * Charts one series of values on a QtCharts view, with sample i at x = i. The x axis is a category
 * axis labelling only as many samples as fit across the widget, and the value axis is padded
 * around the values' lowest and highest. ShowSamples rebuilds the points, switches markers on or
 * off, and then sets the value range and the labels. A centred note box is made on first use and
 * follows the plot area. Drags carrying URLs are passed on as FilesDropped unless drops are
 * disabled.
 */
#include "ui/channel_chart.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QMimeData>
#include <QPointF>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

#include "ui/window_style.h"

namespace corvane {
namespace {

// Above this many points the markers would merge into a solid band.
constexpr int kMarkedPointLimit = 300;
constexpr qreal kMarkerSize = 5.0;
// Room kept beside the plot for the value axis and the margins, in pixels.
constexpr int kPlotSideRoom = 90;
// Gap between two category labels, in widths of "0".
constexpr int kLabelGapDigits = 3;
// Share of the values' span left free above and below the values; see SetValueRange.
constexpr double kValueMarginFraction = 0.05;
constexpr int kValueTickCount = 5;
// The category axis needs unique label texts; equal texts (samples under
// one timestamp) are told apart by an invisible zero-width space.
constexpr QChar kZeroWidthSpace(0x200B);

// Turns a stored category label back into the text the user reads by dropping the zero-width
// spaces that made it unique.
QString WithoutPadding(QString label)
{
    label.remove(kZeroWidthSpace);
    return label;
}

}  // namespace

ChannelChart::ChannelChart(QWidget* parent)
    : QChartView(new QChart, parent),
      series_(new QLineSeries),
      categoryAxis_(new QCategoryAxis),
      valueAxis_(new QValueAxis)
{
    QChart* chart = this->chart();
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 8, 4));
    chart->setBackgroundRoundness(0);
    chart->addSeries(series_);
    categoryAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    categoryAxis_->setLabelsFont(SansFont(kSmallPointSize));
    valueAxis_->setLabelsFont(SansFont(kSmallPointSize));
    valueAxis_->setLabelFormat("%.2f");
    valueAxis_->setTickCount(kValueTickCount);
    chart->addAxis(categoryAxis_, Qt::AlignBottom);
    chart->addAxis(valueAxis_, Qt::AlignLeft);
    series_->attachAxis(categoryAxis_);
    series_->attachAxis(valueAxis_);
    series_->setMarkerSize(kMarkerSize);
    setRenderHint(QPainter::Antialiasing, false);
    setAcceptDrops(true);
    // Drag events reach the viewport widget, so it must accept drops as well as the view itself.
    viewport()->setAcceptDrops(true);
    // Starts empty, with a value range of 0..1 and a category range of 0.5..1.5 without labels.
    ShowSamples({}, {});
}

void ChannelChart::ShowSamples(std::span<const double> values,
                               const std::function<QString(int)>& labelOf)
{
    const int count = static_cast<int>(values.size());
    QList<QPointF> points;
    points.reserve(count);
    // Points are numbered from 1, so sample i sits at x = i, matching the numbers labelOf is asked
    // for.
    for (int i = 1; i <= count; ++i) {
        points.append(QPointF(i, values[static_cast<std::size_t>(i - 1)]));
    }
    // Markers are kept up to kMarkedPointLimit points: 300 points get markers, 301 do not.
    series_->setPointsVisible(count <= kMarkedPointLimit);
    series_->replace(points);
    SetValueRange(values);
    SetCategoryLabels(count, labelOf);
}

int ChannelChart::PointCount() const { return static_cast<int>(series_->count()); }

QStringList ChannelChart::VisibleLabels() const
{
    QStringList labels;
    for (const QString& label : categoryAxis_->categoriesLabels()) {
        labels.append(WithoutPadding(label));
    }
    return labels;
}

void ChannelChart::SetValueRange(std::span<const double> values)
{
    if (values.empty()) {
        valueAxis_->setRange(0.0, 1.0);
        return;
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // The margin is 5% of the span, so values 10..30 give a range of 9..31; equal values have no
    // span and get a flat margin of one, so all values 4.0 give 3..5.
    const double margin = *high > *low ? (*high - *low) * kValueMarginFraction : 1.0;
    valueAxis_->setRange(*low - margin, *high + margin);
}

void ChannelChart::SetCategoryLabels(int count, const std::function<QString(int)>& labelOf)
{
    for (const QString& label : categoryAxis_->categoriesLabels()) {
        categoryAxis_->remove(label);
    }
    // Half a unit on each side keeps the first and last points off the edges; an empty chart still
    // gets a range of 0.5..1.5.
    categoryAxis_->setRange(0.5, std::max(count, 1) + 0.5);
    if (count == 0) {
        return;
    }
    // Labels are times of day (eight characters) or sample numbers.
    constexpr qsizetype kTimeOfDayLength = 8;
    // Every label is sized as the widest possible one, in zeros: eight for a time of day, or more
    // when the count has more digits.
    const qsizetype widest = std::max(kTimeOfDayLength, QString::number(count).size());
    const int capacity = LabelCapacity(QString(widest, '0'));
    // Rounds up so that no more labels appear than fit. With 1000 samples and room for 12, the
    // step is 84, which labels samples 1, 85, ..., 925: twelve labels.
    const int step = (count + capacity - 1) / capacity;
    QStringList used;
    for (int i = 1; i <= count; i += step) {
        QString label = labelOf(i);
        // Equal labels, such as several samples under one timestamp, get one more zero-width space
        // each until they are unique, because the category axis needs unique texts.
        while (used.contains(label)) {
            label.append(kZeroWidthSpace);
        }
        used.append(label);
        categoryAxis_->append(label, i);
    }
}

int ChannelChart::LabelCapacity(const QString& widestLabel) const
{
    const QFontMetrics metrics(categoryAxis_->labelsFont());
    const int labelWidth =
        metrics.horizontalAdvance(widestLabel) + kLabelGapDigits * metrics.horizontalAdvance('0');
    // Divides the room left beside the axis by one label plus a gap of three zeros. The result is
    // at least 1, so the step division above never divides by zero, even when the widget is
    // narrower than kPlotSideRoom.
    return std::max(1, (width() - kPlotSideRoom) / labelWidth);
}

void ChannelChart::ShowNote(const QString& text)
{
    // Above the grid lines and the series.
    constexpr qreal kNoteLayer = 100.0;
    constexpr qreal kNotePadding = 4.0;
    // Both items are made once, as children of the chart. The connection centres the box again
    // whenever the plot area moves, for example on a resize.
    if (noteBox_ == nullptr) {
        noteBox_ = new QGraphicsRectItem(chart());
        noteBox_->setPen(Qt::NoPen);
        noteBox_->setBrush(chart()->backgroundBrush());
        noteBox_->setZValue(kNoteLayer);
        note_ = new QGraphicsSimpleTextItem(noteBox_);
        note_->setFont(SansFont(kLargePointSize));
        connect(chart(), &QChart::plotAreaChanged, this, [this](const QRectF& plot) {
            noteBox_->setPos(plot.center() - noteBox_->rect().center());
        });
    }
    note_->setText(text);
    const QRectF textBox = note_->boundingRect();
    // Padded sideways only, and filled with the chart's background so grid lines and the series do
    // not show through the text.
    noteBox_->setRect(textBox.adjusted(-kNotePadding, 0, kNotePadding, 0));
    noteBox_->setVisible(!text.isEmpty());
    // Centred now as well, since plotAreaChanged fires only when the area itself changes.
    noteBox_->setPos(chart()->plotArea().center() - noteBox_->rect().center());
}

QString ChannelChart::Note() const
{
    // A hidden box means no note, so the last text set is not reported once an empty text has
    // hidden it.
    return noteBox_ != nullptr && noteBox_->isVisible() ? note_->text() : QString();
}

void ChannelChart::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying URLs are taken, and none while drops are disabled. Enter and move apply
    // the same test, so the drop cursor holds over the whole view.
    if (dropsEnabled_ && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ChannelChart::dragMoveEvent(QDragMoveEvent* event)
{
    if (dropsEnabled_ && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ChannelChart::dropEvent(QDropEvent* event)
{
    // Checked again at the drop itself, since dropsEnabled_ may have changed while the drag was
    // under way.
    if (!dropsEnabled_ || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit FilesDropped(event->mimeData()->urls());
}

}  // namespace corvane
