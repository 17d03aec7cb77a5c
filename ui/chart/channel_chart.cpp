// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/channel_chart.h"

#include <algorithm>
#include <array>

#include "ui/chart/chart_tickers.h"
#include "ui/common/window_style.h"

namespace corvane {
namespace {

constexpr int kValueTickCount = 5;
constexpr int kValuePrecision = 2;
// Legend entries per row before the legend wraps.
constexpr int kLegendColumns = 4;
// The first colour is the one the chart of a single channel always had.
constexpr std::array<QRgb, 10> kSeriesColours{0x209FDF, 0xD62728, 0x2CA02C, 0xFF7F0E, 0x9467BD,
                                              0x8C564B, 0xE377C2, 0x7F7F7F, 0xBCBD22, 0x17BECF};
constexpr QRgb kNoteColour = 0x800000;
constexpr double kNoteInset = 0.01;
constexpr double kMiddle = 0.5;
constexpr int kNotePadding = 4;

QString LegendText(const ChartSeries& series)
{
    return series.Unit.isEmpty() ? series.Name : series.Name + " [" + series.Unit + "]";
}

}  // namespace

ChannelChart::ChannelChart(QWidget* parent)
    : QCustomPlot(parent), sampleTicker_(new SampleLabelTicker(xAxis))
{
    setAntialiasedElements(QCP::aeNone);
    setNotAntialiasedElements(QCP::aeAll);
    SetUpAxes();
    SetUpLegend();
    SetUpInteractions();
    SetUpReadOut();
    SetUpNotes();
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            &ChannelChart::OnKeyRangeChanged);
    SetSeries({});
}

void ChannelChart::SetUpAxes()
{
    xAxis->setTicker(sampleTicker_);
    xAxis->setTickLabelFont(SansFont(kSmallPointSize));
    xAxis->setLabelFont(SansFont(kSmallPointSize));
    for (QCPAxis* axis : {yAxis, yAxis2}) {
        axis->setTickLabelFont(SansFont(kSmallPointSize));
        axis->setLabelFont(SansFont(kSmallPointSize));
        axis->setNumberFormat("f");
        axis->setNumberPrecision(kValuePrecision);
        axis->ticker()->setTickCount(kValueTickCount);
    }
    yAxis2->setVisible(false);
}

// The legend sits in a row of its own above the plot, so it never hides a
// point; with a single series it is taken out and the plot gets the room.
void ChannelChart::SetUpLegend()
{
    axisRect()->insetLayout()->take(legend);
    legend->setFont(SansFont(kSmallPointSize));
    legend->setFillOrder(QCPLegend::foColumnsFirst);
    legend->setWrap(kLegendColumns);
    legend->setBorderPen(Qt::NoPen);
    legend->setVisible(false);
}

void ChannelChart::ShowLegend(bool shown)
{
    const bool placed = plotLayout()->hasElement(0, 0) && plotLayout()->element(0, 0) == legend;
    if (shown && !placed) {
        plotLayout()->insertRow(0);
        plotLayout()->addElement(0, 0, legend);
        plotLayout()->setRowStretchFactor(0, 0.001);
    } else if (!shown && placed) {
        plotLayout()->take(legend);
        plotLayout()->simplify();
    }
    legend->setVisible(shown);
}

void ChannelChart::SetSampleLabels(std::function<QString(int)> labelOf)
{
    sampleTicker_->SetLabels(std::move(labelOf));
}

void ChannelChart::SetSeries(std::vector<ChartSeries> series)
{
    series_ = std::move(series);
    Rebuild();
}

// The other scale has other keys: it starts at its full view.
void ChannelChart::SetScale(ChartScale scale)
{
    scale_ = scale;
    followNewest_ = true;
    Rebuild();
}

void ChannelChart::Rebuild()
{
    while (graphs_.size() > series_.size()) {
        removeGraph(graphs_.back());
        graphs_.pop_back();
        removeGraph(loneGraphs_.back());
        loneGraphs_.pop_back();
    }
    while (graphs_.size() < series_.size()) {
        graphs_.push_back(addGraph());
        loneGraphs_.push_back(addGraph());
        loneGraphs_.back()->removeFromLegend();
        loneGraphs_.back()->setLineStyle(QCPGraph::lsNone);
        loneGraphs_.back()->setScatterStyle(MarkerStyle());
    }
    pointOfData_.assign(series_.size(), {});
    AssignColours();
    for (std::size_t i = 0; i < series_.size(); ++i) {
        QCPGraph* graph = graphs_[i];
        graph->setName(LegendText(series_[i]));
        const int colour = colourIndex_.at(series_[i].Key);
        graph->setPen(
            QPen(QColor::fromRgb(kSeriesColours[std::size_t(colour) % kSeriesColours.size()])));
        loneGraphs_[i]->setPen(graph->pen());
        graph->setLineStyle(series_[i].Steps ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
        FillGraph(static_cast<int>(i));
    }
    if (scale_ == ChartScale::Samples) {
        UseSampleTicker();
    } else {
        UseTimeTicker();
    }
    const std::map<QCPAxis*, QStringList> unitsBefore = unitsOfAxis_;
    AssignValueAxes();
    ShowLegend(series_.size() > 1);
    if (followNewest_) {
        FitKeys();
        FitValues();
    } else {
        KeepOrFitValues(unitsBefore);
    }
    HideReadOut();
    // The markers depend on the plot's width in pixels, known once laid out.
    setViewport(rect());
    updateLayout();
    UpdateMarkers();
    replot(rpQueuedReplot);
}

// A series keeps its colour while it is shown; a new one takes the first
// colour no shown series has.
void ChannelChart::AssignColours()
{
    std::map<SeriesKey, int> kept;
    for (const ChartSeries& series : series_) {
        if (const auto colour = colourIndex_.find(series.Key); colour != colourIndex_.end()) {
            kept.insert(*colour);
        }
    }
    const auto taken = [&kept](int colour) {
        return std::any_of(kept.begin(), kept.end(),
                           [colour](const auto& entry) { return entry.second == colour; });
    };
    for (const ChartSeries& series : series_) {
        if (kept.contains(series.Key)) {
            continue;
        }
        int colour = 0;
        while (taken(colour)) {
            ++colour;
        }
        kept.emplace(series.Key, colour);
    }
    colourIndex_ = std::move(kept);
}

int ChannelChart::PointCount() const { return series_.empty() ? 0 : series_.front().PointCount(); }

QCPGraph* ChannelChart::SeriesGraph(int index) const
{
    return index >= 0 && index < static_cast<int>(graphs_.size())
               ? graphs_[static_cast<std::size_t>(index)]
               : nullptr;
}

QCPAxis* ChannelChart::SeriesAxis(int index) const
{
    const QCPGraph* graph = SeriesGraph(index);
    return graph != nullptr ? graph->valueAxis() : nullptr;
}

bool ChannelChart::MarkersShown(int index) const
{
    const QCPGraph* graph = SeriesGraph(index);
    return graph != nullptr && graph->scatterStyle().shape() != QCPScatterStyle::ssNone;
}

QStringList ChannelChart::VisibleLabels() const
{
    QVector<double> ticks;
    QVector<QString> labels;
    xAxis->ticker()->generate(xAxis->range(), locale(), 'f', 0, ticks, nullptr, &labels);
    return QStringList(labels.begin(), labels.end());
}

// The time note sits in the top left corner of the plot; the window's note
// in its middle, on a patch of the plot's background that clears the grid.
void ChannelChart::SetUpNotes()
{
    timeNote_ = new QCPItemText(this);
    timeNote_->position->setType(QCPItemPosition::ptAxisRectRatio);
    timeNote_->position->setCoords(kNoteInset, kNoteInset);
    timeNote_->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    timeNote_->setFont(SansFont(kSmallPointSize));
    timeNote_->setColor(QColor::fromRgb(kNoteColour));
    timeNote_->setVisible(false);
    note_ = new QCPItemText(this);
    note_->position->setType(QCPItemPosition::ptAxisRectRatio);
    note_->position->setCoords(kMiddle, kMiddle);
    note_->setPositionAlignment(Qt::AlignCenter);
    note_->setFont(SansFont(kLargePointSize));
    note_->setBrush(QBrush(Qt::white));
    note_->setPadding(QMargins(kNotePadding, 0, kNotePadding, 0));
    note_->setVisible(false);
}

void ChannelChart::ShowNote(const QString& text)
{
    noteText_ = text;
    note_->setText(text);
    note_->setVisible(!text.isEmpty());
    replot(rpQueuedReplot);
}

void ChannelChart::ShowTimeNote(int timeless)
{
    timeNoteText_ = timeless == 0 ? QString()
                    : timeless == 1
                        ? QString("1 point without a time is not shown")
                        : QString("%1 points without a time are not shown").arg(timeless);
    timeNote_->setText(timeNoteText_);
    timeNote_->setVisible(!timeNoteText_.isEmpty());
}

void ChannelChart::resizeEvent(QResizeEvent* event)
{
    QCustomPlot::resizeEvent(event);
    UpdateMarkers();
}

}  // namespace corvane
