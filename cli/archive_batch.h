// SPDX-License-Identifier: GPL-3.0-or-later
// The logs of one corvane-decode --archive command, each kept as a pass:
// committed together about four times a second, since a commit costs more
// than a pass's rows; a log is told "not archived" when its pass did not
// reach the archive, and "already in the archive" when it was there. A
// pass whose connection to the archive's server was lost is tried once
// more (the archive waits for its server to return).
#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/pass_archive.h"
#include "runs/decode_run.h"

namespace corvane {

class ArchiveBatch {
public:
    // What goes wrong is said on `err`, each line after `program`'s name.
    ArchiveBatch(std::string_view program, std::ostream& err) : program_(program), err_(err) {}

    // Opens the archive; false (and the reason said) when it cannot.
    bool Open(const std::string& location);
    // Keeps the run of `log` as a pass; false when the archive failed.
    bool Keep(const TelemetryStore& store, const std::string& log, const std::string& callSign,
              const RunResult& run);
    // Commits what is pending; false when those passes were lost.
    bool Finish();

private:
    bool Commit();
    std::optional<ImportResult> Import(const TelemetryStore& store, const std::string& log,
                                       const std::string& callSign, const RunResult& run);
    std::ostream& Say() const;

    static constexpr std::chrono::milliseconds kCommitEvery{250};

    std::string_view program_;
    std::ostream& err_;
    std::string location_;
    std::unique_ptr<PassArchive> archive_;
    std::vector<std::string> pending_;  // the logs of the batch not yet committed
    std::chrono::steady_clock::time_point batchStart_;
};

}  // namespace corvane
