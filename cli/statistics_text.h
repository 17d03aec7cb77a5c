// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics report as the batch command prints it: the log's path, then
// the report's lines in UTF-8 with plain line ends.
#pragma once

#include <iosfwd>
#include <string>

namespace corvane {

struct TelemetryStore;

void PrintStatistics(std::ostream& out, const TelemetryStore& store, const std::string& logPath);

}  // namespace corvane
