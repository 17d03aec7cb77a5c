// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a pass from the archive into a decoder's store, as if its log had
// just been decoded, and tells what the front end shows beside it: its
// log, its framing's counts, and whether the log is still where it was
// with the same bytes (then its frames can be listed again).
#pragma once

#include <cstdint>
#include <string>

#include "archive/pass_archive.h"
#include "decode/resync_framer.h"
#include "decode/telemetry_decoder.h"

namespace corvane {

enum class PassOpenOutcome {
    Opened,
    NoSuchPass,
    DoesNotFit,  // its rows do not fit the store's tables
};

struct OpenedPass {
    PassOpenOutcome Outcome = PassOpenOutcome::Opened;
    std::string LogPath;
    std::string Station;  // UTF-8
    bool Complete = true;
    FramingCounts Framing;
    bool LogUnchanged = false;
};

// Throws ArchiveError when the archive fails. A pass that does not open
// leaves the store empty.
OpenedPass OpenArchivedPass(PassArchive& archive, std::int64_t pass, TelemetryDecoder& decoder);

}  // namespace corvane
