// SPDX-License-Identifier: GPL-3.0-or-later
// The summary file beside the log: a header written when a run starts, and
// the average of every channel appended when it ends.
#pragma once

#include <array>
#include <string>

#include "model/channel_table.h"

namespace corvane {

struct TelemetryStore;

// Creates the summary at `path` anew with its four header lines. False on
// failure, with errno holding the operating system's reason.
bool WriteSummaryHeader(const std::string& path);

// What the averages part of a summary held.
struct SummaryAverages {
    bool Written = false;
    std::array<double, kChannelCount> Averages{};  // 0 for a channel without samples
};

// Appends every channel's average to the summary at `path`, numbers with
// the locale's decimal separator.
SummaryAverages WriteSummaryAverages(const TelemetryStore& store, const std::string& path);

}  // namespace corvane
