// SPDX-License-Identifier: GPL-3.0-or-later
// What a decode run needs from whoever drives it (the main window, the batch
// command, a test): the check mark and the call sign, and the moments it
// reports (log opened, start, status frames seen, each frame, end with its
// outcome). Every report has a default that does nothing, so a driver
// implements only what it shows.
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

struct RunResult;

class RunHost {
public:
    virtual ~RunHost() = default;

    // "Write TLM File": read at the start and at the end of a run.
    virtual bool WriteTlm() const = 0;
    // The call sign written into every TLM row, as Windows-1252 bytes.
    virtual std::string CallSign() const = 0;

    // The log is open: what the address box showed belongs to an earlier log.
    virtual void LogOpened() {}
    // Decoding begins.
    virtual void RunStarted() {}
    // The run's first status frame is decoded (for a host without per-frame
    // progress: at the end of the slice that held it), so the address box
    // can show the status frames' addresses.
    virtual void StatusFramesSeen() {}
    // Whether the run reports every frame to FrameDecoded. A host that shows
    // no progress and never stops a run says no and decodes faster.
    virtual bool WantsFrameProgress() const { return true; }
    // After every decoded frame; `bytesDone` of the log's `bytesTotal` are
    // read. Returning false stops the run.
    virtual bool FrameDecoded(std::uint64_t /*bytesDone*/, std::uint64_t /*bytesTotal*/)
    {
        return true;
    }
    // Every run ends here, whatever its outcome.
    virtual void RunEnded(const RunResult& /*result*/) {}
};

}  // namespace corvane
