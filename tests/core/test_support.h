// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the core tests only; the ones the robustness tests share live
// in tests/support.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/telemetry_store.h"
#include "tests/support/decode_bytes.h"

namespace corvane::testing {

std::string TextOf(const Bytes& bytes);

// The texts a record shows.
std::string TimestampOf(const TelemetryStore& store, int record);
std::string SampleTimestampOf(const TelemetryStore& store, int sample);

// corvane-decode run in this process.
struct CommandOutput {
    int status = -1;
    std::string out;
    std::string err;
};
CommandOutput RunCommand(const std::vector<std::string>& arguments);

// A parameterised test's name for a log file: its letters and digits.
std::string TestNameOfLog(const std::string& file);

// Each line of a command's output parsed as JSON, keys in their order.
std::vector<nlohmann::ordered_json> JsonLines(const std::string& text);

}  // namespace corvane::testing
