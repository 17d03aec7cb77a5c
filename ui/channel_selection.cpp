// SPDX-License-Identifier: GPL-3.0-or-later
// Channel selection and chart of Form1: the selected channel's value box is
// highlighted and its samples of the last run are charted, leading whatever
// else the "Chart" menu added.
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>

#include "model/telemetry_store.h"
#include "ui/chart_selection.h"
#include "ui/cp1252_text.h"
#include "ui/form1.h"
#include "ui/window_style.h"

namespace corvane {

void Form1::OnOptionClick(int k)
{
    const QColor text = palette().color(QPalette::Text);
    for (int j = 0; j < kChannelCount; ++j) {
        SetBoxColours(Text1[j], QColor::fromRgb(kUnselectedValueColour), text);
    }
    SetBoxColours(Text1[k], QColor::fromRgb(kSelectedValueColour), text);
    ShowChannel(k);
}

// Selecting from the program runs the handler only when the selection changes.
void Form1::SelectChannel(int k)
{
    if (!Option1[k]->isChecked()) {
        Option1[k]->setChecked(true);
        OnOptionClick(k);
    }
}

void Form1::ShowChannel(int ch)
{
    const ChannelInfo& channel = store_.Channels[ch];
    Frame1->setTitle(FromCp1252(channel.Name + "[" + channel.Unit + "]"));
    chartSelection_->ShowPrimary(ch);
}

}  // namespace corvane
