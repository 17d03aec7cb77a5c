// SPDX-License-Identifier: GPL-3.0-or-later
// The frames of a log read back through its frame index: a frame's bytes
// as the decoder saw them, from the log file or a session's recording.
// Reads go through a window of the file, so going through the frames in
// order reads the file once.
//
// Also builds a log's frame index apart from any run, and writes the
// capture file of a run's frames from its index.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "decode/frame_index.h"
#include "decode/frame_read_back.h"
#include "model/telemetry_store.h"

namespace corvane {

class FrameLog {
public:
    FrameLog() = default;
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    // False when the file cannot be opened.
    bool Open(const std::string& path);
    void Close();
    // The file has grown (a live recording): the next read loads afresh
    // what an earlier read found at the file's end.
    void FileGrew() { window_.clear(); }

    // `size` bytes of the file from `offset`, fewer at its end; none when
    // it cannot be read there. Valid until the next read.
    std::span<const std::uint8_t> RawBytes(std::uint64_t offset, std::size_t size);
    // The frame `entry` stands for; nothing when the file cannot be read
    // there (it was changed or shortened since the run).
    std::optional<ReadBackFrame> Read(const FrameIndexEntry& entry);
    // Reads with `reader`'s buffer (see ReadFrameBack): reading every frame
    // in order with one reader gives the decoder's bytes exactly.
    std::optional<ReadBackFrame> Read(const FrameIndexEntry& entry, KissFrameReader& reader);

private:
    bool LoadWindow(std::uint64_t offset);

    std::FILE* file_ = nullptr;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
    bool windowAtEnd_ = false;  // the window reaches the end of the file
};

// Decodes the log at `logPath` into `store` (emptied first) with every
// frame appended to `index` (reset first); no file is written. False when
// the log cannot be opened or fails while it is read.
bool IndexLogFile(const std::string& logPath, TelemetryStore& store, FrameIndex& index);

enum class FrameExportOutcome { Written, CannotReadLog, CannotWrite };

// Writes a capture file of every frame in `index`, read back from the log
// at `logPath`, dated by the texts in `store`.
FrameExportOutcome ExportFrames(const FrameIndex& index, const TelemetryStore& store,
                                const std::string& logPath, const std::string& capturePath);

}  // namespace corvane
