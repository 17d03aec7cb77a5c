// corvane-decode --live: a live session from a KISS TCP server or standard
// input, its records printed as they are decoded and each session's report
// at its end (an end or a rotation).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "runs/live_loop.h"

namespace corvane {

struct LiveCommandOptions {
    std::string Source;  // "tcp:HOST:PORT" or "-" for standard input
    LiveOptions Loop;
    bool Json = false;
    bool WriteTlm = true;
    std::string CallSign;  // Windows-1252 bytes
};

// A number of seconds above 0 ("2", "0.5"); nullopt for anything else.
std::optional<double> ParseSeconds(std::string_view text);

// Runs live sessions until one ends as asked; returns the exit status: 0
// when the source was reached and every file written, 1 otherwise, 2 for a
// source that is neither "tcp:HOST:PORT" nor "-".
int RunLiveCommand(const LiveCommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace corvane
