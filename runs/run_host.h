// SPDX-License-Identifier: GPL-3.0-or-later
// What a decode run needs from whoever drives it (the main window, the batch
// command, a test): the check mark and the call sign, and the moments it
// reports (start, address box, each frame, end). Every report has a default
// that does nothing, so a driver implements only what it shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

struct RunResult;

class RunHost {
public:
    virtual ~RunHost() = default;

    // "Write TLM File": read at the start and at the end of a run.
    virtual bool WriteTlm() const = 0;
    // The call sign written into every TLM row, as Windows-1252 bytes.
    virtual std::string CallSign() const = 0;

    // The log is open and decoding begins.
    virtual void RunStarted() {}
    // What the address box shows: the status frames' addresses, or what
    // went wrong.
    virtual void AddressChanged(std::string_view /*text*/) {}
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
