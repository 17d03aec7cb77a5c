// SPDX-License-Identifier: GPL-3.0-or-later
// The record slider of Form1 and the record panel that follows it, and the
// refresh at the end of a complete run.
#include <QLineEdit>
#include <QScrollBar>

#include "model/telemetry_store.h"
#include "ui/channel_chart.h"
#include "ui/form1.h"
#include "ui/record_browser.h"
#include "ui/record_panel.h"

namespace corvane {
namespace {

constexpr const char* kNoSamplesNote = "no samples";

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

void Form1::EndOfRunRefresh()
{
    if (store_.RecordCount == 0) {
        ShowEmptyRun();
        return;
    }
    HScroll1->setEnabled(true);
    ShowPositionText(HScroll1->value());
    browser_->RecordsChanged(store_.RecordCount);
    record_->ShowRecord(store_, HScroll1->value());
    record_->SelectChannel(kFirstChartedChannel);
    ShowChannel(kFirstChartedChannel);
    MSChart1->ShowNote(QString());
}

// A run without records leaves nothing to browse: the slider is disabled
// but keeps its range and value for the next run, and the view is empty.
void Form1::ShowEmptyRun()
{
    browser_->RecordsChanged(0);
    Text2->setText("#0 / 0");
    record_->ShowNoRecord();
    record_->SelectChannel(kFirstChartedChannel);
    ShowChannel(kFirstChartedChannel);
    MSChart1->ShowNote(kNoSamplesNote);
}

}  // namespace corvane
