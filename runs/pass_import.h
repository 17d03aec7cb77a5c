// SPDX-License-Identifier: GPL-3.0-or-later
// A decoded log kept in the pass archive: a run that decoded its whole log
// (a full table's "log truncated" too) is one pass, with the log's
// absolute path, the SHA-256 of its bytes and the station's call sign; a
// run that stopped short of its log's end is no pass.
#pragma once

#include <optional>
#include <string>

#include "archive/pass_archive.h"
#include "runs/decode_run.h"

namespace corvane {

// Whether `run` gives a pass.
bool GivesAPass(const RunResult& run);

// Stores the run of `logPath` (as its command line named it) in `archive`;
// nullopt for a run that gives no pass. `callSign` is Windows-1252, as the
// TLM rows have it. Throws ArchiveError.
std::optional<ImportResult> ImportDecodedLog(PassArchive& archive, const TelemetryStore& store,
                                             const std::string& logPath,
                                             const std::string& callSign, const RunResult& run);

}  // namespace corvane
