// SPDX-License-Identifier: GPL-3.0-or-later
// What every archive writes and asks alike, whatever database holds it:
// a pass's summary for its row (the span of its readings' instants, its
// yellow and red readings), a limit state's key or none, and the SQL
// expressions of a trend's buckets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/pass_archive.h"
#include "model/limit_state.h"

namespace corvane {

struct TelemetryStore;

struct PassSummary {
    std::optional<std::int64_t> FirstMs;
    std::optional<std::int64_t> LastMs;
    int Yellow = 0;
    int Red = 0;
};

PassSummary SummaryOf(const TelemetryStore& store);

std::optional<std::string_view> StateKey(const std::optional<LimitState>& state);

// A bucket's start as an SQL expression of the reading `r` (its utc_ms)
// and the pass `p` (its first_utc_ms): a pass's first instant, a UTC day,
// a week from Monday.
std::string TrendBucketSql(TrendBucket by);
// What a trend groups by: the bucket, and for passes the pass too, so a
// pass is a bucket of its own beside another station's copy that starts
// at the same instant.
std::string TrendGroupSql(TrendBucket by);

}  // namespace corvane
