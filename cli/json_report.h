// SPDX-License-Identifier: GPL-3.0-or-later
// One decoded log as a single-line JSON object: counters, records, samples
// and sample timestamps, texts as UTF-8; and one record as a line of its own.
#pragma once

#include <string>

namespace corvane {

struct TelemetryStore;

// Record `record` of the store as the records of JsonReport show it, with
// its number first: {"record": n, "value": ..., ...}.
std::string JsonRecordLine(const TelemetryStore& store, int record);

std::string JsonReport(const TelemetryStore& store, const std::string& logPath, bool complete,
                       const std::string& addressText);

}  // namespace corvane
