// What a decode run needs from whoever drives it: the main window, or the
// batch command standing in for it.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

class DecodeHost {
public:
    virtual ~DecodeHost() = default;

    // Hourglass pointer while a run works, normal pointer after it.
    virtual void SetBusy(bool on) = 0;
    // The address box: the last status frame's addresses, or the run's outcome.
    virtual void SetAddressText(std::string_view text) = 0;
    // Called after every decoded frame so a window stays live during long runs.
    virtual void ProcessPendingEvents() = 0;
    // True when the run should stop now (the window is closing).
    virtual bool StopRequested() const { return false; }
    // The "Write TLM File" check mark, read at the start and at the end of a run.
    virtual bool IsTlmChecked() const = 0;
    // The call sign written into every TLM row, as Windows-1252 bytes.
    virtual std::string CallSign() const = 0;
    // The run has completed: the window shows the new records.
    virtual void EndOfRunRefresh() = 0;
};

}  // namespace corvane
