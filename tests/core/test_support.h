// Helpers of the core tests only; the ones the robustness tests share live
// in tests/support.
#pragma once

#include <string>

#include "model/telemetry_store.h"
#include "tests/support/decode_bytes.h"

namespace corvane::testing {

std::string TextOf(const Bytes& bytes);

// The texts a record shows.
std::string TimestampOf(const TelemetryStore& store, int record);
std::string SampleTimestampOf(const TelemetryStore& store, int sample);

}  // namespace corvane::testing
