// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/archive/trend_buckets.h"

#include <algorithm>

namespace corvane {
namespace {

std::int64_t BucketsIn(std::int64_t fromMs, std::int64_t toMs, std::int64_t length)
{
    // Counts buckets that are only partly covered as well: for a span of exactly 3 days the result
    // is 3 + 1 = 4. An empty or reversed range gives 0.
    return toMs <= fromMs ? 0 : (toMs - fromMs) / length + 1;
}

}  // namespace

TrendBucket BucketingFor(const std::vector<std::int64_t>& passStarts, std::int64_t fromMs,
                         std::int64_t toMs, int pixels)
{
    // The binary searches count the pass starts within [fromMs, toMs], so passStarts must be
    // ascending.
    const auto first = std::lower_bound(passStarts.begin(), passStarts.end(), fromMs);
    const auto last = std::upper_bound(passStarts.begin(), passStarts.end(), toMs);
    // When there are no more passes in view than pixels, each pass gets its own point.
    if (last - first <= pixels) {
        return TrendBucket::Pass;
    }
    // When days do not fit, Week is chosen without checking whether the weeks fit.
    if (BucketsIn(fromMs, toMs, kMsPerDay) <= pixels) {
        return TrendBucket::Day;
    }
    return TrendBucket::Week;
}

std::int64_t BucketEndMs(TrendBucket by, std::int64_t startMs, std::int64_t passEndMs)
{
    switch (by) {
        // A pass whose last instant comes before its start still ends at its start.
        case TrendBucket::Pass: return std::max(startMs, passEndMs);
        case TrendBucket::Day: return startMs + kMsPerDay;
        case TrendBucket::Week: return startMs + kMsPerWeek;
    }
    return startMs;
}

bool BreaksBetween(TrendBucket by, std::int64_t startMs, std::int64_t nextStartMs)
{
    switch (by) {
        // For Day buckets, neighbours are one day apart, so a gap of more than a day means a day
        // with no passes.
        case TrendBucket::Pass: return nextStartMs - startMs > kMsPerDay;
        case TrendBucket::Day: return nextStartMs - startMs > kMsPerDay;
        case TrendBucket::Week: return nextStartMs - startMs > kMsPerWeek;
    }
    return false;
}

std::vector<std::int64_t> PassesInBucket(const std::vector<PassRow>& passes, TrendBucket by,
                                         std::int64_t startMs)
{
    std::vector<std::int64_t> ids;
    for (const PassRow& pass : passes) {
        if (!pass.FirstMs || !pass.LastMs) {
            continue;
        }
        // Day and week buckets use an overlap test: a pass belongs to the bucket if it starts
        // before the bucket ends and ends at or after its start, so a pass crossing midnight is in
        // both days. The 0 passed as the pass end is not used for those bucketings.
        const bool in = by == TrendBucket::Pass ? *pass.FirstMs == startMs
                                                : *pass.FirstMs < BucketEndMs(by, startMs, 0) &&
                                                      *pass.LastMs >= startMs;
        if (in) {
            ids.push_back(pass.Id);
        }
    }
    return ids;
}

}  // namespace corvane
