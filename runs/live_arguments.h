// SPDX-License-Identifier: GPL-3.0-or-later
// The options of a live session as both command lines take them, beside the
// source (`corvane --connect SOURCE`, `corvane-decode --live SOURCE`): one
// table of them, what their values say, the source they name with the
// serial options given, and the words for a value an option refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/live_source_spec.h"
#include "runs/live_loop.h"

namespace corvane {

enum class LiveOptionId {
    RecordDir,
    Init,
    KissExit,
    ReconnectAfter,
    Duration,
    Idle,
    StatusEvery,
    StaleAfter,
};

struct LiveOption {
    LiveOptionId Id;
    std::string_view Name;
    bool TakesValue;
    // Only for a session nobody watches (the batch command); the window's
    // operator sees how a session stands and ends it.
    bool UnattendedOnly;
};

// The option called `name`; nullptr for none, and for one only an
// unattended session takes unless `unattended`.
const LiveOption* FindLiveOption(std::string_view name, bool unattended);

// What the options given say.
struct LiveArguments {
    LiveOptions Loop;  // the recording folder and the times
    std::vector<std::uint8_t> InitBytes;
    bool KissExitOnClose = false;
};

enum class LiveArgumentProblem {
    NotSeconds,      // not a number of seconds above 0
    TooShort,        // fewer seconds than the option's shortest
    BadInitEscapes,  // an escape other than those of kInitTextEscapes
};

struct LiveArgumentError {
    LiveArgumentProblem Problem;
    std::string_view Option;     // the option's name
    double ShortestSeconds = 0;  // TooShort: what the option takes at least
};

// A status line more often than this, or a link dropped after a shorter
// silence, would only keep the loop busy (and a link from ever carrying a
// frame).
inline constexpr double kShortestStatusSeconds = 0.1;
inline constexpr double kShortestSilenceSeconds = 1;

// Takes `option` with `value` (empty for one that takes none) into
// `arguments`; the error when the value is not one the option takes.
std::optional<LiveArgumentError> TakeLiveOption(const LiveOption& option, std::string_view value,
                                                LiveArguments& arguments);

// The source `text` names, with the init bytes and KISS exit of
// `arguments`; or what is wrong with the text.
LiveSourceParse LiveSourceOf(std::string_view text, const LiveArguments& arguments);

// "0.1", "1", "2.5": a number of seconds as the operator writes it.
std::string SecondsText(double seconds);

// "--init takes \r, ... as escapes", "--idle needs a number of seconds
// above 0".
std::string LiveArgumentErrorText(const LiveArgumentError& error);

}  // namespace corvane
