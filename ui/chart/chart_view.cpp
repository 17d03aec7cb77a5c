// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_view.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/common/window_style.h"

namespace corvane {
namespace {

// The sample scale keeps half a sample of room at either end.
constexpr double kSampleRoom = 0.5;
// The time scale keeps this share of its span free at either end, or this
// much around a single instant.
constexpr double kTimeRoomFraction = 0.02;
constexpr double kSingleInstantRoomS = 60.0;

// Markers closer than this, in pixels, would merge into a solid band.
constexpr double kMarkerSpacing = 2 * ChartCatalogue::kMarkerSize;

constexpr QRgb kNoteColour = 0x800000;
constexpr double kNoteInset = 0.01;
constexpr double kMiddle = 0.5;
constexpr int kNotePadding = 4;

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

QString TimeNoteText(int timeless)
{
    return timeless == 0   ? QString()
           : timeless == 1 ? QString("1 point without a time is not shown")
                           : QString("%1 points without a time are not shown").arg(timeless);
}

}  // namespace

ChartView::ChartView(QCustomPlot& plot, ChartCatalogue& catalogue)
    : plot_(plot), catalogue_(catalogue)
{
    SetUpInteractions();
    SetUpNotes();
}

void ChartView::SetUpInteractions()
{
    plot_.setInteractions(QCP::iRangeDrag);
    plot_.setSelectionRectMode(QCP::srmZoom);
    plot_.axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    plot_.setMouseTracking(true);
    plot_.setFocusPolicy(Qt::ClickFocus);
}

// The time note sits in the top left corner of the plot; the window's note
// in its middle, on a patch of the plot's background that clears the grid.
void ChartView::SetUpNotes()
{
    timeNote_ = new QCPItemText(&plot_);
    timeNote_->position->setType(QCPItemPosition::ptAxisRectRatio);
    timeNote_->position->setCoords(kNoteInset, kNoteInset);
    timeNote_->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    timeNote_->setFont(SansFont(kSmallPointSize));
    timeNote_->setColor(QColor::fromRgb(kNoteColour));
    timeNote_->setVisible(false);
    note_ = new QCPItemText(&plot_);
    note_->position->setType(QCPItemPosition::ptAxisRectRatio);
    note_->position->setCoords(kMiddle, kMiddle);
    note_->setPositionAlignment(Qt::AlignCenter);
    note_->setFont(SansFont(kLargePointSize));
    note_->setBrush(QBrush(Qt::white));
    note_->setPadding(QMargins(kNotePadding, 0, kNotePadding, 0));
    note_->setVisible(false);
}

void ChartView::SetScale(ChartScale scale)
{
    scale_ = scale;
    followNewest_ = true;
}

void ChartView::SetFollowNewest(bool follow) { followNewest_ = follow; }

void ChartView::FitKeys()
{
    QCPAxis* keyAxis = plot_.xAxis;
    if (scale_ == ChartScale::Samples) {
        const int last = catalogue_.LongestSeriesLength();
        keyAxis->setRange(1 - kSampleRoom, std::max(last, 1) + kSampleRoom);
        return;
    }
    bool any = false;
    QCPRange keys;
    for (const QCPGraph* graph : catalogue_.Graphs()) {
        bool found = false;
        const QCPRange range = graph->getKeyRange(found);
        if (found) {
            keys =
                any ? QCPRange(std::min(keys.lower, range.lower), std::max(keys.upper, range.upper))
                    : range;
            any = true;
        }
    }
    if (!any) {
        keys = QCPRange(0, kSingleInstantRoomS);
    }
    const double room = keys.size() > 0 ? keys.size() * kTimeRoomFraction : kSingleInstantRoomS;
    keyAxis->setRange(keys.lower - room, keys.upper + room);
}

bool ChartView::StartPan(const QMouseEvent& event)
{
    if (!StartsPan(event)) {
        return false;
    }
    panning_ = true;
    plot_.setSelectionRectMode(QCP::srmNone);
    return true;
}

void ChartView::EndPan()
{
    panning_ = false;
    plot_.setSelectionRectMode(QCP::srmZoom);
}

// The wheel zooms the keys around the cursor; with Shift the values. The
// library would first hit-test every graph to find the axis rect under the
// cursor, which costs as much as drawing them; the chart's axis rects are
// few, so the wheel scales the zoom axes of the one under it at once, by the
// library's zoom factor.
void ChartView::WheelZoom(const QWheelEvent& event)
{
    const QPointF pos = event.position();
    const QList<QCPAxisRect*> rects = plot_.axisRects();
    const auto under = std::find_if(rects.begin(), rects.end(), [&pos](const QCPAxisRect* rect) {
        return rect->visible() && rect->layout() != nullptr && rect->rect().contains(pos.toPoint());
    });
    if (under == rects.end()) {
        return;
    }
    QCPAxisRect* rect = *under;
    const Qt::Orientation orientation =
        event.modifiers().testFlag(Qt::ShiftModifier) ? Qt::Vertical : Qt::Horizontal;
    const double steps = event.angleDelta().y() / double(QWheelEvent::DefaultDeltasPerStep);
    const double factor = std::pow(rect->rangeZoomFactor(orientation), steps);
    for (QCPAxis* axis : rect->rangeZoomAxes(orientation)) {
        const double at = axis->pixelToCoord(orientation == Qt::Horizontal ? pos.x() : pos.y());
        axis->scaleRange(factor, at);
    }
    followNewest_ = false;
    plot_.replot(QCustomPlot::rpQueuedReplot);
}

void ChartView::ShowTimeNote()
{
    timeNoteText_ = TimeNoteText(scale_ == ChartScale::Time ? catalogue_.TimelessPointCount() : 0);
    timeNote_->setText(timeNoteText_);
    timeNote_->setVisible(!timeNoteText_.isEmpty());
}

void ChartView::ShowNote(const QString& text)
{
    noteText_ = text;
    note_->setText(text);
    note_->setVisible(!text.isEmpty());
    plot_.replot(QCustomPlot::rpQueuedReplot);
}

void ChartView::UpdateMarkers()
{
    const int laidOut = plot_.axisRect()->width();
    const double plotWidth = std::max(1, laidOut > 0 ? laidOut : plot_.width());
    const std::vector<QCPGraph*>& graphs = catalogue_.Graphs();
    for (std::size_t i = 0; i < graphs.size(); ++i) {
        catalogue_.ShowMarkers(i, PointsStandApart(*graphs[i], plotWidth));
    }
}

}  // namespace corvane
