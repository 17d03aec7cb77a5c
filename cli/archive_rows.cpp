// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/archive_rows.h"

#include "model/limit_state_keys.h"
#include "model/telemetry_store.h"
#include "model/timestamp_text.h"

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

// An absent instant becomes JSON null instead of an empty string, so a row without that time still
// carries the key.
Json UtcValue(const std::optional<std::int64_t>& instantMs)
{
    return instantMs ? Json(IsoUtcText(*instantMs, /*withMs=*/true)) : Json(nullptr);
}

// Same rule for a limit state: null when the row has none, otherwise the state's key text.
Json StateValue(const std::optional<LimitState>& state)
{
    return state ? Json(LimitStateKey(*state)) : Json(nullptr);
}

// A channel by its number; the EDAC count as "edac", as the decode's JSON
// names it.
Json ChannelValue(int channel) { return channel == kEdacLimitIndex ? Json("edac") : Json(channel); }

}  // namespace

// Keys are assigned in the order they print, because ordered_json keeps insertion order; moving an
// assignment moves the key in the output.
Json PassObject(const PassRow& row)
{
    Json object;
    object["pass"] = row.Id;
    object["log"] = row.Log;
    object["sha256"] = row.Sha256;
    object["station"] = row.Station;
    object["definition"] = row.Definition;
    // First and last instants are optional on a pass row, so either key may be null.
    object["first_utc"] = UtcValue(row.FirstMs);
    object["last_utc"] = UtcValue(row.LastMs);
    object["record_count"] = row.RecordCount;
    object["status_frame_count"] = row.StatusFrameCount;
    object["time_frame_count"] = row.TimeFrameCount;
    object["sample_count"] = row.SampleCount;
    object["yellow_count"] = row.YellowCount;
    object["red_count"] = row.RedCount;
    object["event_count"] = row.EventCount;
    return object;
}

Json SampleObject(const SampleRow& row)
{
    Json object;
    object["utc"] = UtcValue(row.UtcMs);
    object["pass"] = row.Pass;
    object["sample"] = row.Sample;
    object["value"] = row.Value;
    object["unit"] = row.Unit;
    // A sample's state is optional and prints as null when absent.
    object["state"] = StateValue(row.State);
    return object;
}

Json TrendObject(const TrendRow& row)
{
    Json object;
    // The bucket start is a plain value here, unlike the optional instants elsewhere, so it is
    // always a timestamp text and never null.
    object["bucket"] = IsoUtcText(row.BucketMs, /*withMs=*/true);
    object["count"] = row.Count;
    object["min"] = row.Min;
    object["mean"] = row.Mean;
    object["max"] = row.Max;
    object["yellow"] = row.Yellow;
    object["red"] = row.Red;
    return object;
}

Json EventObject(const EventRow& row)
{
    Json object;
    object["pass"] = row.Pass;
    // ChannelValue prints the EDAC limit index as the string "edac" and any other channel as its
    // number, so this key holds either type.
    object["channel"] = ChannelValue(row.Channel);
    object["name"] = row.Name;
    object["sample"] = row.Sample;
    object["utc"] = UtcValue(row.UtcMs);
    object["timestamp"] = row.Timestamp;
    object["value"] = row.Value;
    // Both states are plain values on an event row, so neither can be null, unlike a sample's
    // state.
    object["state"] = LimitStateKey(row.State);
    object["previous"] = LimitStateKey(row.Previous);
    return object;
}

}  // namespace corvane
