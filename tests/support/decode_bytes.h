// SPDX-License-Identifier: GPL-3.0-or-later
// Running the decoder on a log built in the test: everything a suite needs
// from the shared support in one include.
#pragma once

#include <memory>
#include <string_view>

#include "decode/telemetry_decoder.h"
#include "model/telemetry_store.h"
#include "runs/decode_run.h"
#include "runs/run_texts.h"
#include "tests/support/kiss_log.h"
#include "tests/support/recording_host.h"
#include "tests/support/scratch_files.h"

namespace corvane::testing {

// The store is a few megabytes, too large for the stack. Each store made
// here has its own decoder, kept from run to run as a window keeps it.
std::unique_ptr<TelemetryStore> NewStore();
TelemetryDecoder& DecoderFor(TelemetryStore& store);
// The frame reader of the store's decoder, as the last run left it.
const KissFrameReader& ReaderOf(const TelemetryStore& store);

// Writes `log` as the file `name` in `dir` and decodes it from memory as
// that file; the output files go beside it.
RunResult DecodeBytes(TelemetryStore& store, RecordingHost& host, const ScratchDir& dir,
                      const Bytes& log, std::string_view name = "pass.kss");

}  // namespace corvane::testing
