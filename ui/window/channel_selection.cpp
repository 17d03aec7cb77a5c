// SPDX-License-Identifier: GPL-3.0-or-later
// Channel selection and chart of Form1: the selected channel's value box is
// highlighted and its samples of the last run are charted, leading whatever
// else the "Chart" menu added; the chart's frame is titled after them.
#include <QGroupBox>

#include "model/telemetry_store.h"
#include "ui/chart/channel_chart.h"
#include "ui/chart/chart_selection.h"
#include "ui/common/cp1252_text.h"
#include "ui/record/record_panel.h"
#include "ui/window/form1.h"

namespace corvane {

void Form1::OnOptionClick(int k)
{
    record_->HighlightChannel(k);
    ShowChannel(k);
}

void Form1::ShowChannel(int ch) { chartSelection_->ShowPrimary(ch); }

// The title names the one series charted: a channel as its caption always
// read, padding and all; with more than one the legend names them.
void Form1::UpdateChartTitle()
{
    const std::vector<ChartSeries>& shown = MSChart1->Series();
    if (shown.size() != 1) {
        Frame1->setTitle(QString());
        return;
    }
    const SeriesKey& key = shown.front().Key;
    if (key.What == SeriesKey::Kind::Channel) {
        const ChannelInfo& channel = store_.Channels[key.Channel];
        Frame1->setTitle(FromCp1252(channel.Name + "[" + channel.Unit + "]"));
        return;
    }
    Frame1->setTitle(shown.front().Name);
}

}  // namespace corvane
