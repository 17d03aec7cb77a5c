// SPDX-License-Identifier: GPL-3.0-or-later
// Form1's one refresh from the store, for the end of a file run and for a
// live session's growing store alike: the slider's range and the record
// shown, the chart, and the limit events.
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>

#include "model/telemetry_store.h"
#include "ui/chart/channel_chart.h"
#include "ui/record/record_browser.h"
#include "ui/record/record_panel.h"
#include "ui/window/form1.h"

namespace corvane {
namespace {

constexpr const char* kNoSamplesNote = "no samples";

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

void Form1::ShowPositionText(int value)
{
    Text2->setText(QString("#%1 / %2").arg(value).arg(store_.RecordCount));
}

void Form1::OnSliderChange(int value)
{
    ShowPositionText(value);
    if (value > 0) {
        record_->ShowRecord(store_, value);
    }
}

void Form1::ShowStore(StoreRefresh refresh)
{
    const bool grown = refresh == StoreRefresh::Grown;
    ShowStoreRecords(grown);
    if (grown) {
        ShowGrownChart();
    } else {
        ChartFirstChannelAfresh();
    }
    ShowLimitEvents();
}

// A slider at the newest record follows the records as they come; without
// records there is nothing to browse, and the slider keeps its range and
// place for the next run.
void Form1::ShowStoreRecords(bool followNewest)
{
    const int count = store_.RecordCount;
    const int before = HScroll1->value();
    const bool toNewest = followNewest && (shownCount_ == 0 || before >= HScroll1->maximum());
    shownCount_ = count;
    browser_->RecordsChanged(count);
    if (toNewest && count > 0) {
        HScroll1->setValue(count);
    }
    // A slider that moved has shown its record and position; one that
    // stayed shows the new count, and after a new start a new record under
    // the same number.
    if (HScroll1->value() == before) {
        const int shown = std::min(before, count);
        ShowPositionText(shown);
        if (shown > 0) {
            record_->ShowRecord(store_, shown);
        } else {
            record_->ShowNoRecord();
        }
    }
}

void Form1::ChartFirstChannelAfresh()
{
    record_->SelectChannel(kFirstChartedChannel);
    ShowChannel(kFirstChartedChannel);
    MSChart1->ShowNote(store_.RecordCount == 0 ? kNoSamplesNote : QString());
    chartedChannel_ = kFirstChartedChannel;
    chartedPoints_ = ChartablePoints(store_);
}

// The operator's channel stays charted; until one is chosen, the channel a
// file run charts first. Charting a channel afresh returns the chart to its
// full view, so that happens only when the channel changes; new points are
// added to every shown series and leave the operator's zoom as it is.
void Form1::ShowGrownChart()
{
    const int points = ChartablePoints(store_);
    const std::optional<int> checked = record_->CheckedChannel();
    if (!checked) {
        if (store_.RecordCount > 0) {
            // Selecting the channel charts it.
            record_->SelectChannel(kFirstChartedChannel);
            chartedChannel_ = kFirstChartedChannel;
            chartedPoints_ = points;
        }
        return;
    }
    const int channel = *checked;
    if (channel != chartedChannel_) {
        ShowChannel(channel);
        chartedChannel_ = channel;
    } else if (points != chartedPoints_) {
        // Charting a full table takes a while: only new points redraw.
        RefreshChart();
    }
    chartedPoints_ = points;
}

}  // namespace corvane
