// SPDX-License-Identifier: GPL-3.0-or-later
// The trend chart's buckets: which bucketing the shown range takes (the
// finest whose buckets in view still fit the pixels), each bucket's span,
// the breaks a line takes where no pass was, and the passes a bucket holds.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/pass_archive.h"

namespace corvane {

inline constexpr std::int64_t kMsPerDay = 86'400'000;
inline constexpr std::int64_t kMsPerWeek = 7 * kMsPerDay;

// The finest bucketing whose buckets between fromMs and toMs are no more
// than `pixels`; `passStarts` are the passes' first instants, ascending.
TrendBucket BucketingFor(const std::vector<std::int64_t>& passStarts, std::int64_t fromMs,
                         std::int64_t toMs, int pixels);

// Where a bucket ends: a day or a week after its start; a pass's bucket
// ends with its last instant (`passEndMs`).
std::int64_t BucketEndMs(TrendBucket by, std::int64_t startMs, std::int64_t passEndMs);

// Whether the line breaks between two neighbouring buckets: a bucket
// missing between them (a day or a week without passes), or for passes
// more than a day between their starts.
bool BreaksBetween(TrendBucket by, std::int64_t startMs, std::int64_t nextStartMs);

// The passes whose time lies in the bucket: overlapping its day or week, or
// for a pass bucket starting at its instant. In the order of `passes`.
std::vector<std::int64_t> PassesInBucket(const std::vector<PassRow>& passes, TrendBucket by,
                                         std::int64_t startMs);

}  // namespace corvane
