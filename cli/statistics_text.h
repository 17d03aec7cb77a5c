// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics report as the batch command prints it: the log's path, then
// the report's lines in UTF-8 with plain line ends.
#pragma once

#include <iosfwd>
#include <string>

namespace corvane {

struct TelemetryStore;
struct FramingCounts;
struct LiveCounts;

// The report of a file run (with the line on skipped bytes when it has one)
// or, with `live`, of a live session.
void PrintStatistics(std::ostream& out, const TelemetryStore& store, const std::string& logPath,
                     const FramingCounts& framing, const LiveCounts* live = nullptr);

}  // namespace corvane
