// Channel selection and chart of Form1: the selected channel's value box is
// highlighted and its samples of the last run are charted.
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <span>

#include "model/telemetry_store.h"
#include "model/timestamp_text.h"
#include "ui/channel_chart.h"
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
    const auto count = static_cast<std::size_t>(store_.SampleCount[ch]);
    const std::span<const double> values(store_.SampleTable[ch].data() + 1, count);
    MSChart1->ShowSamples(values, [this](int i) {
        const std::string_view timestamp =
            store_.Text(store_.SampleTimestamp[static_cast<std::size_t>(i)]);
        return timestamp.empty() ? QString::number(i) : FromCp1252(ChartTimeLabel(timestamp));
    });
}

}  // namespace corvane
