// SPDX-License-Identifier: GPL-3.0-or-later
// The decode run: one log in, the telemetry store filled, and with "Write
// TLM File" checked the TLM and summary files written beside the log. The
// log comes from a file, or from memory under a path that names its files.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "decode/resync_framer.h"
#include "model/channel_table.h"
#include "output/tlm_file.h"

namespace corvane {

class RunHost;
class TelemetryDecoder;
struct TelemetryStore;

enum class RunOutcome {
    Complete,       // every frame decoded, files written when asked
    Truncated,      // complete, but a full table dropped frames
    NoKissFile,     // a frame overflowed the buffer: the run stopped there
    CannotOpenLog,  // nothing decoded, no file touched
    CannotReadLog,  // the log failed while it was being read
    CannotWrite,    // a TLM or summary file could not be written
    Stopped,        // the host asked the run to stop
};

// What the run counted; zero for a log that was never decoded.
struct RunCounts {
    std::uint64_t Frames = 0;
    std::uint64_t Bytes = 0;
    int Records = 0;
    int StatusFrames = 0;
    int TimeFrames = 0;
    std::array<int, kChannelCount> Samples{};
    FramingCounts Framing;
};

// What `decoder` has decoded so far in its stream.
RunCounts CountsOf(const TelemetryDecoder& decoder);

// What the end of a run wrote beside its log.
struct EndOfRunFiles {
    OutputPaths Paths;
    // Every file that could not be written, the TLM file before the summary.
    std::vector<std::string> FailedPaths;
    int TlmRows = 0;
    std::array<double, kChannelCount> Averages{};
};

struct RunResult {
    RunOutcome Outcome = RunOutcome::Complete;
    std::string FailedPath;  // the file that could not be written (CannotWrite)
    // The operating system's error (an errno value) behind CannotOpenLog,
    // CannotReadLog or a summary header that could not be written; 0 where
    // none is known (a log that is no regular file).
    int Error = 0;
    RunCounts Counts;
    EndOfRunFiles Files;  // when the run wrote its files
    // Decoding began: the store holds this log's tables, whole or in part.
    bool Began = false;
    // The whole log was decoded into the store (even when a file could not
    // be written after it).
    bool LogDecoded = false;

    bool IsComplete() const
    {
        return Outcome == RunOutcome::Complete || Outcome == RunOutcome::Truncated;
    }
    // The store holds what a view of this log shows: the whole log, or the
    // records before a frame too long for a KISS log, which ended the run.
    bool FillsTheView() const { return LogDecoded || Outcome == RunOutcome::NoKissFile; }
};

// What the end of a run does when the summary's header cannot be written.
enum class AfterFailedHeader {
    Stop,      // nothing more is written
    WriteTlm,  // the TLM file is still written
};

// The files of a finished run beside the log at `path`: the summary's
// header (unless `headerWritten`, when the run began), the TLM file and the
// summary's averages. Part 2 and on of a log split into parts have files of
// their own (see OutputPathsFor).
EndOfRunFiles WriteEndOfRunFiles(const TelemetryStore& store, const std::string& path,
                                 const std::string& callSign, bool headerWritten,
                                 AfterFailedHeader afterFailedHeader, int part = 1);

// Decodes the log at `path` (a file-system path). Only a regular file is a
// log. Runs to completion on the caller's thread. A frame observer the
// decoder's owner set stays in place and sees every frame of the run.
RunResult DecodeLogFile(TelemetryDecoder& decoder, RunHost& host, const std::string& path);

// Decodes `log` from memory as the file at `path` would be decoded.
RunResult DecodeLogBytes(TelemetryDecoder& decoder, RunHost& host,
                         std::span<const std::uint8_t> log, const std::string& path);

}  // namespace corvane
