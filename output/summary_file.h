// SPDX-License-Identifier: GPL-3.0-or-later
// The summary file beside the log: a header written when a run starts, and
// the average of every channel appended when it ends.
#pragma once

namespace corvane {

struct TelemetryStore;

// Creates InfoPath anew with its four header lines. False on failure.
bool WriteSummaryHeader(const TelemetryStore& store);

// Computes ChannelAverage and appends the averages to InfoPath, numbers with
// the locale's decimal separator. False on failure.
bool WriteSummaryAverages(TelemetryStore& store);

}  // namespace corvane
