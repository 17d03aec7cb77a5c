// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-decode --live: a live session from a KISS TCP server, a serial
// TNC, a log still being written or standard input, its records (and with
// --frames its frames) printed as they are decoded, each limit event and
// each channel gone stale as it happens, and each session's report at its
// end (an end or a new part). With --on-limit, each limit event starts the
// operator's program. Every line on stderr starts
// with its UTC time, for the log of an unattended station.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "io/live_source_spec.h"
#include "model/spacecraft_definition.h"
#include "runs/frame_sharing.h"
#include "runs/live_loop.h"

namespace corvane {

struct LiveCommandOptions {
    LiveSourceSpec Source;
    LiveOptions Loop;
    bool Json = false;
    bool WriteTlm = true;
    std::string CallSign;  // Windows-1252 bytes
    bool Frames = false;   // one JSON line per frame as it is decoded
    std::optional<std::string> PcapPath;
    SpacecraftDefinition Definition = BuiltInDefinition();
    // Started for each limit event.
    std::optional<std::string> OnLimit;
    // The pass archive each part goes into as it arrives.
    std::optional<std::string> Archive;
    // The telemetry servers the satellite's frames are shared with, and
    // how long the end waits for them.
    std::optional<SharingSettings> Sharing;
    int ShareWaitSeconds = 0;
};

// Runs live sessions until one ends as asked; returns the exit status: 0
// when the source was reached and every file written (also after SIGHUP,
// SIGINT or SIGTERM), 1 otherwise (a source never reached or no serial
// port, a file not written, standard output failing, a server refusing
// a frame for good).
int RunLiveCommand(const LiveCommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace corvane
