// SPDX-License-Identifier: GPL-3.0-or-later
// One decoded log as a single-line JSON object: counters, records, samples
// and sample timestamps, texts as UTF-8; and one record as a line of its own.
// The reports of runs and sessions are written to the stream as they are
// made, never held whole: their memory does not grow with the records.
#pragma once

#include <iosfwd>
#include <string>

namespace corvane {

struct TelemetryStore;
struct FramingCounts;
struct LiveCounts;
struct LimitEvent;

// Record `record` of the store as the records of JsonReport show it, with
// its number first: {"record": n, "value": ..., ...}.
std::string JsonRecordLine(const TelemetryStore& store, int record);

// A limit event as a live session prints it when it happens:
// {"limit_event": {...}}, the object as "limit_events" holds it.
std::string JsonLimitEventLine(const TelemetryStore& store, const LimitEvent& event);

// The report as one text, for callers that keep it.
std::string JsonReport(const TelemetryStore& store, const std::string& logPath, bool complete,
                       const std::string& addressText);
// The report of a file run: JsonReport with the bytes its framing skipped
// between frames (`skipped_bytes`).
void WriteJsonRunReport(std::ostream& out, const TelemetryStore& store, const std::string& logPath,
                        bool complete, const std::string& addressText,
                        const FramingCounts& framing);
// The report of a live session: JsonReport with the counts that tell a
// quiet pass from a broken stream: `frames`, `empty_frames`, `cut_frames`,
// `too_long_frames`, `dropped_bytes` and `skipped_bytes`.
void WriteJsonSessionReport(std::ostream& out, const TelemetryStore& store,
                            const std::string& logPath, bool complete,
                            const std::string& addressText, const LiveCounts& live);

}  // namespace corvane
