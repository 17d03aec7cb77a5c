// SPDX-License-Identifier: GPL-3.0-or-later
// The batch command's words for limit events and their alarms, on stderr:
// an event as it happens, a channel gone stale, an alarm program that
// cannot start or did not succeed.
#pragma once

#include <string>

#include "runs/limit_alarms.h"
#include "runs/stale_channels.h"

namespace corvane {

struct TelemetryStore;
struct LimitEvent;

// "limit: channel 2 Base Temp red_high (was green): 220 at TIMESTAMP"
std::string LimitEventText(const TelemetryStore& store, const LimitEvent& event);
// "channel 2 Base Temp: no sample since 2026-12-13T02:00:00.000Z"
std::string StaleChannelText(const TelemetryStore& store, const StaleChannel& stale);
// {"stale": {"channel": 2, "since": "2026-12-13T02:00:00.000Z"}}
std::string JsonStaleLine(const StaleChannel& stale);
// "cannot start the on-limit program PROGRAM: No such file or directory"
std::string AlarmStartErrorText(const std::string& program, int error);
// "the on-limit program PROGRAM failed 3 of 5 times"; empty when none failed.
std::string AlarmFailuresText(const std::string& program, const AlarmCounts& counts);

}  // namespace corvane
