// SPDX-License-Identifier: GPL-3.0-or-later
// The record view and the record slider of Form1: one record's values,
// EDAC count, status lamps, timestamp and hex line, and the refresh at the
// end of a complete run.
#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>

#include "model/telemetry_store.h"
#include "output/number_format.h"
#include "ui/channel_chart.h"
#include "ui/cp1252_text.h"
#include "ui/form1.h"
#include "ui/record_browser.h"
#include "ui/shape.h"
#include "ui/timestamp_views.h"
#include "ui/window_style.h"

namespace corvane {
namespace {

constexpr const char* kNoSamplesNote = "no samples";
constexpr const char* kNoTimestampText = "no timestamp";

}  // namespace

void Form1::ShowRecord(int n)
{
    const FrameRecord& r =
        store_.Records[static_cast<std::size_t>(std::clamp(n, 0, kTableCapacity))];
    const char separator = LocaleDecimalSeparator();
    for (int k = 0; k < kChannelCount; ++k) {
        Text1[k]->setText(QString::fromStdString(FormatFixed2(r.Value[k], separator)));
    }
    Text5->setText(QString::number(r.Edac));
    if (r.Status1 >= 0 && r.Status2 >= 0) {
        ShowLamps(Shape1, r.Status1);
        ShowLamps(Shape2, r.Status2);
    } else {
        for (int k = 0; k < kStatusLampCount; ++k) {
            Shape1[k]->SetFillColour(QColor::fromRgb(kLampNoStatusColour));
            Shape2[k]->SetFillColour(QColor::fromRgb(kLampNoStatusColour));
        }
    }
    const std::string_view timestamp = store_.Text(r.Timestamp);
    Text3[0]->setText(timestamp.empty() ? QString(kNoTimestampText)
                                        : FromCp1252(RecordViewTimestamp(timestamp)));
    Text6->setText(QString::fromStdString(HexLineText(r)));
}

// Lamp k shows bit 7 - k of the status byte.
void Form1::ShowLamps(std::array<Shape*, kStatusLampCount>& lamps, int status)
{
    for (int k = 0; k < kStatusLampCount; ++k) {
        const bool set = (status & (0x80 >> k)) != 0;
        lamps[k]->SetFillColour(QColor::fromRgb(set ? kLampOnColour : kLampOffColour));
    }
}

void Form1::ShowPositionText(int value)
{
    Text2->setText(QString("#%1 / %2").arg(value).arg(store_.RecordCount));
}

void Form1::OnSliderChange(int value)
{
    ShowPositionText(value);
    if (value > 0) {
        ShowRecord(value);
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
    ShowRecord(HScroll1->value());
    SelectChannel(kFirstChartedChannel);
    ShowChannel(kFirstChartedChannel);
    MSChart1->ShowNote(QString());
}

// A run without records leaves nothing to browse: the slider is disabled
// but keeps its range and value for the next run, and the view is empty.
void Form1::ShowEmptyRun()
{
    browser_->RecordsChanged(0);
    Text2->setText("#0 / 0");
    ShowNoRecord();
    SelectChannel(kFirstChartedChannel);
    ShowChannel(kFirstChartedChannel);
    MSChart1->ShowNote(kNoSamplesNote);
}

// Blank boxes and grey lamps: nothing here is a reading.
void Form1::ShowNoRecord()
{
    for (QLineEdit* box : Text1) {
        box->clear();
    }
    Text5->clear();
    for (int k = 0; k < kStatusLampCount; ++k) {
        Shape1[k]->SetFillColour(QColor::fromRgb(kLampNoStatusColour));
        Shape2[k]->SetFillColour(QColor::fromRgb(kLampNoStatusColour));
    }
    Text3[0]->setText(kNoTimestampText);
    Text6->clear();
}

}  // namespace corvane
