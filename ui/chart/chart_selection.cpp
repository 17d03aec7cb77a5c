// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_selection.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <algorithm>

#include "model/telemetry_store.h"
#include "ui/chart/channel_chart.h"
#include "ui/common/cp1252_text.h"
#include "ui/common/status_captions.h"
#include "ui/common/timestamp_views.h"

namespace corvane {
namespace {

// Bits are named from the top: lamp 0 reads as bit 7, and lamp 3 as bit 4.
constexpr int kTopBit = 7;

void Remove(std::vector<SeriesKey>& keys, const SeriesKey& key)
{
    // Erase-remove drops every copy of the key, not just the first.
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}

bool Contains(const std::vector<SeriesKey>& keys, const SeriesKey& key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// The chooser starts as the free ChooseExportFile, which opens the save dialog.
ChartSelection::ChartSelection(ChannelChart& chart,
                               const std::array<QRadioButton*, kChannelCount>& options,
                               const TelemetryStore& store, QObject* parent)
    : QObject(parent),
      options_(options),
      store_(store),
      chart_(chart),
      chooser_(corvane::ChooseExportFile)
{
    setObjectName("ChartSelection");
    NameStatusBits();
    // The filter lets Ctrl+clicks reach eventFilter before the button handles them.
    for (QRadioButton* option : options_) {
        option->installEventFilter(this);
    }
}

// A caption the definition gives more than one bit is told apart by its
// status byte and bit.
void ChartSelection::NameStatusBits()
{
    std::array<QString, kStatusBitCount> captions;
    for (int i = 0; i < kStatusBitCount; ++i) {
        const StatusBit bit = StatusBitAt(i);
        captions[static_cast<std::size_t>(i)] =
            FromCp1252(store_.Definition.Bit(bit.Byte, bit.Lamp).Label);
    }
    for (int i = 0; i < kStatusBitCount; ++i) {
        const QString& caption = captions[static_cast<std::size_t>(i)];
        // Empty labels count as repeated like any other. Two bits both labelled "Spare", at byte 1
        // lamp 2 and byte 2 lamp 5, become "Spare (status 1 bit 5)" and "Spare (status 2 bit 2)".
        const bool repeated = std::count(captions.begin(), captions.end(), caption) > 1;
        const StatusBit bit = StatusBitAt(i);
        bitNames_[static_cast<std::size_t>(i)] = repeated ? QString("%1 (status %2 bit %3)")
                                                                .arg(caption)
                                                                .arg(bit.Byte)
                                                                .arg(kTopBit - bit.Lamp)
                                                          : caption;
    }
}

void ChartSelection::Rename()
{
    NameStatusBits();
    // Refresh rebuilds the charted series, so status bits carry their new names before the menus
    // hear NamesChanged.
    Refresh();
    emit NamesChanged();
}

QString ChartSelection::ChannelCaption(int channel) const
{
    const ChannelInfo& info = store_.Channels[static_cast<std::size_t>(channel)];
    return QString("%1 [%2]").arg(FromCp1252(info.Name).trimmed(), FromCp1252(info.Unit));
}

QString ChartSelection::StatusBitName(StatusBit bit) const
{
    // The index runs by byte, then by lamp: byte 2 lamp 3 is kStatusLampCount + 3. The byte must
    // be 1 or more.
    return bitNames_[static_cast<std::size_t>((bit.Byte - 1) * kStatusLampCount + bit.Lamp)];
}

QString ChartSelection::ChooseExportFile(const QString& caption, const QStringList& filters,
                                         const QString& suggested, QString* chosenFilter) const
{
    // Without a chooser the empty result reads as a cancelled dialog to the caller.
    return chooser_ ? chooser_(chart_.window(), caption, filters, suggested, chosenFilter)
                    : QString();
}

// The option buttons chart their channel afresh, at the full view.
void ChartSelection::ShowPrimary(int channel)
{
    // The former primary channel leaves the chart unless it was added by check box: switching from
    // 2 to 5 drops channel 2 unless added_ holds it.
    if (primary_ >= 0 && primary_ != channel && !Contains(added_, SeriesKey::OfChannel(primary_))) {
        Remove(shown_, SeriesKey::OfChannel(primary_));
    }
    primary_ = channel;
    Remove(shown_, SeriesKey::OfChannel(channel));
    // Removing the channel first and then inserting it keeps it listed once, and always first, so
    // PrimaryLeads holds right after.
    shown_.insert(shown_.begin(), SeriesKey::OfChannel(channel));
    // A chart already following fits the new series as Refresh charts them.
    if (!chart_.FollowsNewest()) {
        chart_.SetFollowNewest(true);
    }
    Refresh();
    emit ShownChanged();
}

void ChartSelection::SetShown(const SeriesKey& key, bool shown)
{
    // An unchanged state emits nothing, so echoes from the check boxes end here.
    if (shown == IsShown(key)) {
        return;
    }
    // A key switched on goes to the end of both lists and is charted last. Switching off the
    // primary channel removes it from shown_, and PrimaryLeads turns false.
    Remove(added_, key);
    Remove(shown_, key);
    if (shown) {
        added_.push_back(key);
        shown_.push_back(key);
    }
    Refresh();
    emit ShownChanged();
}

bool ChartSelection::IsShown(const SeriesKey& key) const { return Contains(shown_, key); }

bool ChartSelection::PrimaryLeads() const
{
    // False once the primary channel is hidden or another key stands first.
    return primary_ >= 0 && !shown_.empty() && shown_.front() == SeriesKey::OfChannel(primary_);
}

void ChartSelection::Refresh()
{
    std::vector<ChartSeries> series;
    series.reserve(shown_.size());
    for (const SeriesKey& key : shown_) {
        series.push_back(Build(key));
    }
    // The sample numbers carry the times of day of the shared sample
    // timestamps while the option buttons' channel leads; else they read as
    // plain numbers.
    if (PrimaryLeads()) {
        // The labeller captures this and reads the store each time the chart asks for a label. An
        // index past the timestamps, or an empty timestamp, gives the plain number.
        chart_.SetSampleLabels([this](int i) {
            const auto n = static_cast<std::size_t>(i);
            const std::string_view timestamp = n < store_.SampleTimestamp.size()
                                                   ? store_.Text(store_.SampleTimestamp[n])
                                                   : std::string_view();
            return timestamp.empty() ? QString::number(i) : FromCp1252(ChartTimeLabel(timestamp));
        });
    } else {
        chart_.SetSampleLabels(nullptr);
    }
    // The labels are set before the series, so the chart draws the new series with matching
    // labels.
    chart_.SetSeries(std::move(series));
}

ChartSeries ChartSelection::Build(const SeriesKey& key) const
{
    switch (key.What) {
        case SeriesKey::Kind::Channel: return ChannelSeries(store_, key.Channel);
        case SeriesKey::Kind::Edac: return EdacSeries(store_);
        case SeriesKey::Kind::StatusBit:
            return StatusBitSeries(store_, key.Bit, StatusBitName(key.Bit));
    }
    // Reached only for a Kind outside the three cases; it gives an empty series.
    return {};
}

int ChartSelection::OptionIndex(const QObject* object) const
{
    for (int k = 0; k < kChannelCount; ++k) {
        if (options_[k] == object) {
            return k;
        }
    }
    return -1;
}

// Ctrl+click on an option button adds or removes its channel and leaves the
// selection as it is.
bool ChartSelection::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Press, release and double click are all eaten on a Ctrl+left-click, so the button neither
    // becomes checked nor changes the primary channel.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const int k = OptionIndex(watched);
    if (k < 0 || mouse->button() != Qt::LeftButton ||
        !mouse->modifiers().testFlag(Qt::ControlModifier)) {
        return false;
    }
    // As with a plain click, the toggle happens only when the button is released inside it;
    // releasing outside does nothing.
    if (type == QEvent::MouseButtonRelease &&
        options_[k]->rect().contains(mouse->position().toPoint())) {
        SetShown(SeriesKey::OfChannel(k), !IsShown(SeriesKey::OfChannel(k)));
    }
    return true;
}

}  // namespace corvane
