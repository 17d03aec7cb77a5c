// SPDX-License-Identifier: GPL-3.0-or-later
// Channel selection and chart of Form1: the selected channel's value box is
// highlighted and its samples of the last run are charted, leading whatever
// else the "Chart" menu added.
#include <QGroupBox>

#include "model/telemetry_store.h"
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

void Form1::ShowChannel(int ch)
{
    const ChannelInfo& channel = store_.Channels[ch];
    Frame1->setTitle(FromCp1252(channel.Name + "[" + channel.Unit + "]"));
    chartSelection_->ShowPrimary(ch);
}

}  // namespace corvane
