// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the robustness tests only (the ones the core tests share live
// in tests/support): frames outside the usual shapes, a log with every frame
// kind, and a snapshot of everything a decode run leaves in the store, for
// comparing two runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/telemetry_store.h"
#include "tests/support/decode_bytes.h"

namespace corvane::testing {

Bytes Repeat(const Bytes& piece, std::size_t times);

// A frame without escaping: the bytes exactly as given between two FENDs.
Bytes RawFrame(const Bytes& content);

// A log with every frame kind and every channel, well-formed.
Bytes MixedLog();

// Everything a run leaves for the window, the files and the JSON report,
// as plain values.
struct RunSnapshot {
    std::vector<std::string> Records;  // one line of text per record
    std::vector<std::vector<double>> Samples;
    std::vector<std::string> SampleTimestamps;
    std::vector<int> Counters;
    bool operator==(const RunSnapshot&) const = default;
};
RunSnapshot Snapshot(const TelemetryStore& store);

// Splits a CSV text into records of fields as RFC 4180 reads them.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text);

}  // namespace corvane::testing
