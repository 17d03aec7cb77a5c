// One decoded log as a single-line JSON object: counters, records, samples
// and sample timestamps, texts as UTF-8.
#pragma once

#include <string>

namespace corvane {

struct TelemetryStore;

std::string JsonReport(const TelemetryStore& store, const std::string& logPath, bool complete,
                       const std::string& addressText);

}  // namespace corvane
