// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/alarm_texts.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include "model/cp1252.h"
#include "model/limit_state_keys.h"
#include "model/telemetry_store.h"
#include "model/timestamp_text.h"

namespace corvane {
namespace {

std::string ChannelText(const TelemetryStore& store, int channel)
{
    // EDAC is checked first, so its index is never used to look up Channels; any other value must
    // be a valid index into store.Channels.
    if (channel == kEdacLimitIndex) {
        return "EDAC";
    }
    const ChannelInfo& info = store.Channels[static_cast<std::size_t>(channel)];
    // Channel 2 named Base Temp gives "channel 2 Base Temp". The stored name goes through the same
    // CP1252-to-UTF-8 conversion and control-character filter as the log's timestamp below.
    return "channel " + std::to_string(channel) + ' ' +
           WithoutControlCharacters(Cp1252ToUtf8(info.Name));
}

}  // namespace

std::string LimitEventText(const TelemetryStore& store, const LimitEvent& event)
{
    // nlohmann::json's dump writes the value as JSON would, whatever its numeric type.
    std::string text = "limit: " + ChannelText(store, event.Channel) + ' ' +
                       std::string(LimitStateKey(event.State)) + " (was " +
                       std::string(LimitStateKey(event.Previous)) +
                       "): " + nlohmann::json(event.Value).dump();
    // The timestamp is the log's own text kept in the store. When it is empty, the " at ..." part
    // is left off rather than printed bare.
    if (const std::string_view timestamp = store.Text(event.Timestamp); !timestamp.empty()) {
        text += " at " + WithoutControlCharacters(Cp1252ToUtf8(timestamp));
    }
    return text;
}

std::string StaleChannelText(const TelemetryStore& store, const StaleChannel& stale)
{
    return ChannelText(store, stale.Channel) + ": no sample since " +
           IsoUtcText(stale.SinceMs, true);
}

std::string JsonStaleLine(const StaleChannel& stale)
{
    // ordered_json keeps the keys in the order written, so the line always reads stale, channel,
    // since.
    const nlohmann::ordered_json line{
        {"stale", {{"channel", stale.Channel}, {"since", IsoUtcText(stale.SinceMs, true)}}}};
    return line.dump();
}

std::string AlarmStartErrorText(const std::string& program, int error)
{
    return "cannot start the on-limit program " + program + ": " + std::strerror(error);
}

std::string AlarmFailuresText(const std::string& program, const AlarmCounts& counts)
{
    // An empty string lets the caller leave the line out altogether.
    if (counts.Failed == 0) {
        return {};
    }
    return "the on-limit program " + program + " failed " + std::to_string(counts.Failed) + " of " +
           std::to_string(counts.Started) + " times";
}

}  // namespace corvane
