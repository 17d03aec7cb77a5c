// SPDX-License-Identifier: GPL-3.0-or-later
// What the archive tests share: generated pass logs, a definition with
// limits, corvane-decode run in a child process (as another user, with a
// file-size limit, killed at a moment), and the archive's own sizes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/kiss_log.h"

namespace corvane::testing {

// A pass log of its own: a timestamp on day `day` of March 2026, then
// `frames` status and data frames whose values rise and fall across the
// limits of LimitsDefinition().
Bytes GeneratedPass(int day, int frames = 40);

// Channels 0..6 read their raw bytes, red below 20 and above 200, yellow
// below 40 and above 180; the EDAC count is yellow above 1000.
std::string LimitsDefinitionText();

struct ChildOptions {
    bool asNobody = false;                   // drop to an unprivileged user first
    std::optional<long> fileSizeLimitBytes;  // RLIMIT_FSIZE, SIGXFSZ ignored
};

// Starts corvane-decode with `arguments`, its output to files in `folder`.
pid_t StartDecode(const std::vector<std::string>& arguments, const std::string& folder,
                  const ChildOptions& options = {});
// The exit status, -1 for an end by a signal; nullopt when it is still
// running after `timeout` (it is then killed).
std::optional<int> WaitForChild(pid_t pid, std::chrono::milliseconds timeout);

// A live pass left unfinished in `archive` (its recording's digest still
// pending, as when its session ended without the archive), then an import
// of `log`, that recording: the import takes the pass over, whole.
void ExpectImportTakesOverUnfinishedLivePass(const std::string& archive, const std::string& log);

// The rows of a table of the archive at `path`, by the SQLite C API.
long long CountRows(const std::string& path, const std::string& sql);

}  // namespace corvane::testing
