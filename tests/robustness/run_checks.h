// SPDX-License-Identifier: GPL-3.0-or-later
// What every decode run must leave behind, whatever the log held: the
// pointer normal, the refresh exactly when the run completed, the output
// files there when it completed, and the reader's last frame as the
// byte-at-a-time model collects it.
#pragma once

#include "robustness_support.h"

namespace corvane::testing {

void ExpectCleanRun(const RunResult& result, const RecordingHost& host, const TelemetryStore& store,
                    const ScratchDir& dir, const Bytes& log);

}  // namespace corvane::testing
