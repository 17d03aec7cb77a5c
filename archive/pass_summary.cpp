// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/pass_summary.h"

#include <algorithm>

#include "model/limit_state_keys.h"
#include "model/telemetry_store.h"

namespace corvane {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// 1970-01-01 was a Thursday: weeks start three days before the epoch's.
constexpr std::int64_t kWeekStartOffsetMs = 3 * kMsPerDay;
constexpr std::int64_t kMsPerWeek = 7 * kMsPerDay;

// Folds one instant into the span: the first instant present sets both ends, later ones only widen
// it, and an absent instant leaves the span as it was.
void TakeInstant(PassSummary& summary, const std::optional<std::int64_t>& instant)
{
    if (instant) {
        summary.FirstMs = summary.FirstMs ? std::min(*summary.FirstMs, *instant) : *instant;
        summary.LastMs = summary.LastMs ? std::max(*summary.LastMs, *instant) : *instant;
    }
}

void TakeState(PassSummary& summary, const std::optional<LimitState>& state)
{
    // An absent state counts as neither yellow nor red.
    summary.Yellow += state && IsYellow(*state) ? 1 : 0;
    summary.Red += state && IsRed(*state) ? 1 : 0;
}

}  // namespace

PassSummary SummaryOf(const TelemetryStore& store)
{
    PassSummary summary;
    // Sample slots run from 1 through SampleCount inclusive, so index 0 of each channel's arrays
    // is never read; status frames below follow the same rule and reach their timestamp through
    // StatusRecord.
    for (std::size_t k = 0; k < kChannelCount; ++k) {
        for (std::size_t s = 1; s <= static_cast<std::size_t>(store.SampleCount[k]); ++s) {
            TakeInstant(summary, store.InstantOf(store.ChannelSampleTimestamp[k][s]));
            TakeState(summary, store.SampleLimit[k][s]);
        }
    }
    for (std::size_t s = 1; s <= static_cast<std::size_t>(store.StatusFrameCount); ++s) {
        TakeInstant(summary, store.InstantOf(store.Records[store.StatusRecord[s]].Timestamp));
        TakeState(summary, store.EdacLimit[s]);
    }
    return summary;
}

std::optional<std::string_view> StateKey(const std::optional<LimitState>& state)
{
    if (!state) {
        return std::nullopt;
    }
    return LimitStateKey(*state);
}

std::string TrendBucketSql(TrendBucket by)
{
    switch (by) {
        case TrendBucket::Pass: return "p.first_utc_ms";
        case TrendBucket::Day:
            // For r.utc_ms = 90,000,000 this gives (90,000,000 / 86,400,000) * 86,400,000 =
            // 86,400,000, the start of that day.
            return "(r.utc_ms / " + std::to_string(kMsPerDay) + ") * " + std::to_string(kMsPerDay);
        case TrendBucket::Week:
            // Shifting by three days before dividing lines weeks up on Mondays: r.utc_ms = 0 gives
            // ((0 + 259,200,000) / 604,800,000) * 604,800,000 - 259,200,000 = -259,200,000, three
            // days before the epoch.
            return "((r.utc_ms + " + std::to_string(kWeekStartOffsetMs) + ") / " +
                   std::to_string(kMsPerWeek) + ") * " + std::to_string(kMsPerWeek) + " - " +
                   std::to_string(kWeekStartOffsetMs);
    }
    // A value outside the three named buckets yields an empty expression.
    return {};
}

std::string TrendGroupSql(TrendBucket by)
{
    return by == TrendBucket::Pass ? "bucket, p.id" : "bucket";
}

}  // namespace corvane
