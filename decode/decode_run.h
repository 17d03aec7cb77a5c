// The decode run: one log file in, the telemetry store filled, and with
// "Write TLM File" checked the TLM and summary files written beside the log.
#pragma once

#include <string>

namespace corvane {

struct TelemetryStore;
class DecodeHost;

// Texts the run leaves in the address box when it cannot end normally.
inline constexpr const char* kNoKissFileText = "no kiss file";
inline constexpr const char* kCannotOpenLogText = "cannot open log";
inline constexpr const char* kCannotReadLogText = "cannot read log";
inline constexpr const char* kCannotWriteText = "cannot write ";  // followed by the path
inline constexpr const char* kLogTruncatedText = "log truncated";

enum class RunOutcome {
    Complete,       // every frame decoded, files written when asked
    Truncated,      // complete, but a full table dropped frames
    NoKissFile,     // a frame overflowed the buffer: the run stopped there
    CannotOpenLog,  // nothing decoded, no file touched
    CannotReadLog,  // the log failed while it was being read
    CannotWrite,    // a TLM or summary file could not be written
    Stopped,        // the host asked the run to stop
};

struct RunResult {
    RunOutcome Outcome = RunOutcome::Complete;
    std::string Message;  // what the address box says about a failure; empty otherwise

    bool IsComplete() const
    {
        return Outcome == RunOutcome::Complete || Outcome == RunOutcome::Truncated;
    }
};

// Decodes the log at `path` (a file-system path) into `store`, driving
// `host` for the pointer, the address box, event processing and the
// end-of-run refresh. Runs to completion on the caller's thread.
RunResult DecodeLogFile(TelemetryStore& store, DecodeHost& host, const std::string& path);

}  // namespace corvane
