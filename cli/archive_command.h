// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-archive: the pass archive on the command line. import keeps
// decoded logs as passes; passes, samples, trend and events query them as
// CSV or JSON lines; remove takes a pass out; check runs the integrity check.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace corvane {

// Runs the command with its arguments (without the program name); returns
// the exit status: 0 done, 1 failed, 2 usage error.
int RunArchiveCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err);

}  // namespace corvane
