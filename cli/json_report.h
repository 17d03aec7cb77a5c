// SPDX-License-Identifier: GPL-3.0-or-later
// One decoded log as a single-line JSON object: counters, records, samples
// and sample timestamps, texts as UTF-8; and one record as a line of its own.
#pragma once

#include <string>

namespace corvane {

struct TelemetryStore;
struct FramingCounts;
struct LiveCounts;

// Record `record` of the store as the records of JsonReport show it, with
// its number first: {"record": n, "value": ..., ...}.
std::string JsonRecordLine(const TelemetryStore& store, int record);

std::string JsonReport(const TelemetryStore& store, const std::string& logPath, bool complete,
                       const std::string& addressText);
// The report of a file run: JsonReport with the bytes its framing skipped
// between frames (`skipped_bytes`).
std::string JsonRunReport(const TelemetryStore& store, const std::string& logPath, bool complete,
                          const std::string& addressText, const FramingCounts& framing);
// The report of a live session: JsonReport with the counts that tell a
// quiet pass from a broken stream: `frames`, `empty_frames`, `cut_frames`,
// `too_long_frames`, `dropped_bytes` and `skipped_bytes`.
std::string JsonSessionReport(const TelemetryStore& store, const std::string& logPath,
                              bool complete, const std::string& addressText,
                              const LiveCounts& live);

}  // namespace corvane
