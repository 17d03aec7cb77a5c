// SPDX-License-Identifier: GPL-3.0-or-later
// FileRun: the decode run of one log taken a slice at a time, so a window
// can decode between its events and stay live; DecodeLogFile drives one to
// its end at once. The run tells its host every moment of RunHost, ends
// with a RunResult, and can be stopped between slices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "decode/telemetry_decoder.h"
#include "runs/decode_run.h"

namespace corvane {

class LogSource;
class RunHost;

class FileRun {
public:
    // Begins the run of the log at `path` (a file-system path; only a
    // regular file is a log). A log that cannot be opened, or a summary
    // header that cannot be written, ends the run here.
    static std::unique_ptr<FileRun> OfFile(TelemetryDecoder& decoder, RunHost& host,
                                           const std::string& path);
    // Begins the run of `log` in memory as the file at `path` would run.
    static std::unique_ptr<FileRun> OfBytes(TelemetryDecoder& decoder, RunHost& host,
                                            std::span<const std::uint8_t> log,
                                            const std::string& path);
    ~FileRun();
    FileRun(const FileRun&) = delete;
    FileRun& operator=(const FileRun&) = delete;

    // Decodes at most `maxBytes` more of the log (at least one byte); at
    // the log's end writes the files. False once the run has ended: the
    // host has heard RunEnded and Result() holds the outcome.
    bool Step(std::size_t maxBytes);
    // The run ends as stopped at its next step, writing nothing more.
    void Stop() { stopRequested_ = true; }
    bool Ended() const { return ended_; }
    const RunResult& Result() const { return result_; }

    // How far the run has read of its log.
    std::uint64_t BytesDone() const { return bytesDone_; }
    std::uint64_t BytesTotal() const;

private:
    enum class ScanEnd { EndOfLog, TooLong, ReadError, Stopped };

    FileRun(TelemetryDecoder& decoder, RunHost& host, std::string path,
            std::unique_ptr<LogSource> log);
    void Begin(bool opened);
    bool EndOfBlocks();
    bool EndAfter(PushStatus status);
    bool End(ScanEnd end);
    bool EndWith(RunResult result);
    void ShowAddressOnce();
    static bool OnFrame(void* context, std::uint64_t bytesDone);

    TelemetryDecoder& decoder_;
    RunHost& host_;
    std::string path_;
    std::unique_ptr<LogSource> log_;
    std::span<const std::uint8_t> block_;
    std::uint64_t bytesDone_ = 0;
    RunResult result_;
    bool headerWritten_ = false;
    bool addressShown_ = false;
    bool stopRequested_ = false;
    bool ended_ = false;
};

}  // namespace corvane
