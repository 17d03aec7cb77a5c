// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-decode: the decode run of the window without a window, over any
// number of logs in one process with one store.
#pragma once

#include <iosfwd>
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

}  // namespace corvane
