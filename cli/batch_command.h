// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-decode: the decode run of the window without a window, over any
// number of logs in one process with one store; and the same decode of logs
// into the pass archive for corvane-archive import.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

inline constexpr int kExitAllComplete = 0;
inline constexpr int kExitRunFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs the command with its arguments (without the program name); returns
// the exit status.
int RunBatchCommand(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);

// Logs to keep in the pass archive, decoded as `corvane-decode --no-tlm
// --archive=FILE` decodes them.
struct LogImport {
    std::string Program;  // the command that speaks
    std::string Archive;  // its location
    std::vector<std::string> Logs;
    std::optional<std::string> DefinitionPath;
    std::optional<std::string> CallSign;  // UTF-8; the batch command's default without it
};

// Prints no report: only what went wrong and the logs already in the
// archive, on `err`. A definition that cannot be used is a usage error and
// an archive that cannot be opened stops it, both before any log is read.
// Returns the exit status.
int RunLogImport(const LogImport& import, std::ostream& err);

}  // namespace corvane
