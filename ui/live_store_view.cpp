// SPDX-License-Identifier: GPL-3.0-or-later
// Form1 as the view of a live session: its settings and status bar for the
// session, and the refresh of the record view, slider, chart and
// Statistics as the store grows.
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>

#include "model/telemetry_store.h"
#include "ui/channel_chart.h"
#include "ui/form1.h"
#include "ui/frame_inspector.h"
#include "ui/record_panel.h"
#include "ui/statistics_window.h"

namespace corvane {
namespace {

// The points the chart's series can gain: the samples of every channel and
// the status frames (the EDAC count and the status bits).
int ChartablePoints(const TelemetryStore& store)
{
    int points = store.StatusFrameCount;
    for (const std::int16_t count : store.SampleCount) {
        points += count;
    }
    return points;
}

}  // namespace

void Form1::SayInStatusBar(const QString& text, int timeoutMs)
{
    statusBar()->showMessage(text, timeoutMs);
}

void Form1::AddToStatusBar(QWidget* widget) { statusBar()->addPermanentWidget(widget); }

void Form1::LiveSessionBegins()
{
    InitChannels();
    // Statistics shows the session's counts until a file run replaces them.
    liveShown_ = true;
    liveShownCount_ = 0;
}

void Form1::LivePartStarted(const std::string& recordingPath)
{
    SetCurrentLog(recordingPath);
    Text4->setText(QFile::decodeName(QByteArray::fromStdString(recordingPath)));
    // A rotation starts afresh at the first record of the new session.
    HScroll1->setValue(0);
    liveShownCount_ = 0;
    liveChartedChannel_ = -1;
    inspector_->Restarted(recordingPath);
}

void Form1::ShowLiveStore(const std::optional<LiveCounts>& counts)
{
    ShowLiveRecords();
    ShowLiveChannel();
    if (StatisticsWindow* statistics = Statistics()) {
        // After the session has ended too: its last counts stay in view.
        statistics->ShowReport(store_, counts ? counts->Framing : FramingCounts{},
                               counts ? &*counts : nullptr);
    }
}

void Form1::ShowLiveRecords()
{
    const int count = store_.RecordCount;
    const int valueBefore = HScroll1->value();
    const bool followNewest = liveShownCount_ == 0 || valueBefore >= HScroll1->maximum();
    liveShownCount_ = count;
    HScroll1->setEnabled(count > 0);
    HScroll1->setMaximum(std::max(count, 1));
    if (followNewest && count > 0) {
        HScroll1->setValue(count);
    }
    // A slider that moved has shown its record and position; one that
    // stayed shows the new count, and after a rotation a new record under
    // the same number.
    if (HScroll1->value() == valueBefore) {
        const int shown = std::min(HScroll1->value(), count);
        ShowPositionText(shown);
        if (shown > 0) {
            record_->ShowRecord(store_, shown);
        }
    }
}

// The operator's channel stays charted; until one is chosen, the channel a
// file run charts first. Charting a channel afresh returns the chart to its
// full view, so that happens only when the channel changes; new points are
// added to every shown series and leave the operator's zoom as it is.
void Form1::ShowLiveChannel()
{
    const int points = ChartablePoints(store_);
    const std::optional<int> checked = record_->CheckedChannel();
    if (!checked) {
        if (store_.RecordCount > 0) {
            // Selecting the channel charts it.
            record_->SelectChannel(kFirstChartedChannel);
            liveChartedChannel_ = kFirstChartedChannel;
            liveChartedPoints_ = points;
        }
        return;
    }
    const int channel = *checked;
    if (channel != liveChartedChannel_) {
        ShowChannel(channel);
        liveChartedChannel_ = channel;
    } else if (points != liveChartedPoints_) {
        // Charting a full table takes a while: only new points redraw.
        RefreshChart();
    }
    liveChartedPoints_ = points;
}

}  // namespace corvane
