// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-decode --live: a live session from a KISS TCP server, a serial
// TNC, a log still being written or standard input, its records printed as they are decoded and
// each session's report at its end (an end or a rotation).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "runs/live_loop.h"
#include "runs/live_source.h"

namespace corvane {

struct LiveCommandOptions {
    std::string Source;  // as MakeLiveSource() takes it
    LiveOptions Loop;
    SerialOptions Serial;
    bool Json = false;
    bool WriteTlm = true;
    std::string CallSign;  // Windows-1252 bytes
};

// A number of seconds above 0 ("2", "0.5"); nullopt for anything else.
std::optional<double> ParseSeconds(std::string_view text);

// Runs live sessions until one ends as asked; returns the exit status: 0
// when the source was reached and every file written, 1 otherwise, 2 for a
// source MakeLiveSource() does not take.
int RunLiveCommand(const LiveCommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace corvane
