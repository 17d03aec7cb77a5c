// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/live/live_alarms.h"

#include <QFile>
#include <cstring>

#include "decode/frame_verdict.h"
#include "model/telemetry_store.h"
#include "output/number_format.h"
#include "ui/common/cp1252_text.h"
#include "ui/common/limit_state_words.h"
#include "ui/live/limit_notifier.h"
#include "ui/live/live_view.h"

namespace corvane {
namespace {

constexpr double kMsPerSecond = 1000;

QString ChannelName(const TelemetryStore& store, int channel)
{
    // kEdacLimitIndex is not a position in Channels, so it is caught before the table is indexed.
    if (channel == kEdacLimitIndex) {
        return "EDAC";
    }
    // Channel names are stored as CP1252 and may carry padding, hence the trim.
    return FromCp1252(store.Channels[static_cast<std::size_t>(channel)].Name).trimmed();
}

QString ValueText(const TelemetryStore& store, const LimitEvent& event)
{
    // Two decimals, with the locale's separator.
    const QString value =
        QString::fromStdString(FormatFixed2(event.Value, LocaleDecimalSeparator()));
    if (event.Channel == kEdacLimitIndex) {
        return value;
    }
    const QString unit = FromCp1252(store.Channels[static_cast<std::size_t>(event.Channel)].Unit);
    // The unit is added only when the channel has one: "-55.00 °C" with a unit, "-55.00" without.
    return unit.isEmpty() ? value : value + ' ' + unit;
}

}  // namespace

LiveAlarms::LiveAlarms(LiveView& view, LimitNotifier& notifier, const AlarmSettings& settings)
    : view_(view),
      notifier_(notifier),
      notifyRed_(settings.NotifyRed),
      stale_(static_cast<std::int64_t>(settings.StaleAfterSeconds * kMsPerSecond))
{
    // With no program set, programs_ stays null, so Raise and TakeStartError are skipped
    // everywhere.
    if (!settings.OnLimitProgram.isEmpty()) {
        // encodeName gives the path in the file system's local 8-bit encoding.
        programs_ =
            std::make_unique<LimitAlarms>(QFile::encodeName(settings.OnLimitProgram).toStdString());
    }
}

void LiveAlarms::FrameDecoded(const TelemetryStore& store, const FrameVerdict& verdict,
                              std::int64_t nowMs)
{
    // A frame counts as a sample of its channel only when it carried data and was not turned away
    // because the table was full.
    if ((verdict.Facts & kFactData) != 0 && (verdict.Facts & kFactTableFull) == 0) {
        // Checked before Sampled records the new time, so a channel marked quiet has its mark
        // cleared by its first sample.
        if (stale_.IsStale(verdict.Channel)) {
            view_.MarkStale(verdict.Channel, std::nullopt);
        }
        stale_.Sampled(verdict.Channel, nowMs);
    }
    // Events are taken after every frame, including frames that carried no data.
    TakeEvents(store);
}

void LiveAlarms::TakeEvents(const TelemetryStore& store)
{
    // eventsSeen_ is a cursor into the store's event list, so each event is handled once. With 3
    // seen and 5 now stored, only indices 3 and 4 are handled.
    for (; eventsSeen_ < store.LimitEvents.size(); ++eventsSeen_) {
        if (programs_) {
            programs_->Raise(store, store.LimitEvents[eventsSeen_]);
        }
        // Every event goes to the program, but only a change into red is sent to the desktop.
        if (notifyRed_ && IsRed(store.LimitEvents[eventsSeen_].State)) {
            Notify(store, eventsSeen_);
        }
    }
}

// "Base Temp above the red limit" / "-55.00 °C at 2008-03-28 12:00:00 (was
// within limits)".
void LiveAlarms::Notify(const TelemetryStore& store, std::size_t index)
{
    const LimitEvent& event = store.LimitEvents[index];
    const QString summary = ChannelName(store, event.Channel) + ' ' + LimitStatePhrase(event.State);
    QString body = ValueText(store, event);
    // The time is left out when the event's timestamp text is empty.
    if (const std::string_view timestamp = store.Text(event.Timestamp); !timestamp.empty()) {
        body += " at " + FromCp1252(timestamp);
    }
    body += " (was " + LimitStatePhrase(event.Previous) + ')';
    notifier_.Notify(summary, body);
}

void LiveAlarms::Tick(std::int64_t nowMs)
{
    // Each channel newly gone quiet is reported with the time since which it has been silent.
    for (const StaleChannel& stale : stale_.BecameStale(nowMs)) {
        view_.MarkStale(stale.Channel, stale.SinceMs);
    }
    if (programs_) {
        // The error number becomes readable text through strerror.
        if (const auto error = programs_->TakeStartError()) {
            view_.ShowAlarmProblem(QString("Cannot start the on-limit program %1: %2")
                                       .arg(QFile::decodeName(programs_->Program().c_str()),
                                            QString::fromLocal8Bit(std::strerror(*error))));
        }
    }
}

void LiveAlarms::SessionEnded()
{
    // Every stale mark is cleared, so no channel stays flagged once the session is over.
    for (int c = 0; c < kChannelCount; ++c) {
        if (stale_.IsStale(c)) {
            view_.MarkStale(c, std::nullopt);
        }
    }
}

}  // namespace corvane
