// Running the decoder on a log built in the test: everything a suite needs
// from the shared support in one include.
#pragma once

#include <memory>
#include <string_view>

#include "decode/decode_run.h"
#include "decode/telemetry_store.h"
#include "tests/support/kiss_log.h"
#include "tests/support/recording_host.h"
#include "tests/support/scratch_files.h"

namespace corvane::testing {

// The store is a few megabytes, too large for the stack.
std::unique_ptr<TelemetryStore> NewStore();

// Writes `log` to a file in `dir` and decodes it.
RunResult DecodeBytes(TelemetryStore& store, RecordingHost& host, const ScratchDir& dir,
                      const Bytes& log, std::string_view name = "pass.kss");

}  // namespace corvane::testing
