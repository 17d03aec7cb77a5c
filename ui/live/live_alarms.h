// SPDX-License-Identifier: GPL-3.0-or-later
// What a live session in the window does about its limits while it runs:
// each limit event starts the operator's program (if one is set) and a
// change to red is a desktop notification; a channel whose samples stop is
// marked stale until its next sample. Lives on the window's thread; the
// programs run on their own (see runs/limit_alarms.h).
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>

#include "runs/limit_alarms.h"
#include "runs/stale_channels.h"
#include "ui/live/alarm_settings.h"

namespace corvane {

class LimitNotifier;
class LiveView;
struct FrameVerdict;
struct TelemetryStore;

class LiveAlarms {
public:
    LiveAlarms(LiveView& view, LimitNotifier& notifier, const AlarmSettings& settings);

    // A part begins with empty tables: its events are counted afresh.
    void PartStarted() { eventsSeen_ = 0; }
    // After every decoded frame: its sample, and the events it completed.
    void FrameDecoded(const TelemetryStore& store, const FrameVerdict& verdict, std::int64_t nowMs);
    // Every second: channels gone quiet, and a program that cannot start.
    void Tick(std::int64_t nowMs);
    // The session has ended: no channel is stale any more.
    void SessionEnded();

private:
    void TakeEvents(const TelemetryStore& store);
    void Notify(const TelemetryStore& store, std::size_t event);

    LiveView& view_;
    LimitNotifier& notifier_;
    bool notifyRed_;
    StaleChannels stale_;
    std::unique_ptr<LimitAlarms> programs_;
    std::size_t eventsSeen_ = 0;
};

}  // namespace corvane
