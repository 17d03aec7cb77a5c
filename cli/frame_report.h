// SPDX-License-Identifier: GPL-3.0-or-later
// The frame list of corvane-decode: for every frame the decoder ends, one
// JSON line with its verdict (--frames) and one packet in a capture file
// (--pcap), each written as the frame is decoded, so a log of any size is
// listed in the same memory.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "decode/frame_verdict.h"
#include "output/pcap_file.h"

namespace corvane {

class TelemetryDecoder;
struct TelemetryStore;

class FrameReport {
public:
    // Writes the lines to `lines` unless it is null.
    explicit FrameReport(std::ostream* lines);
    ~FrameReport();
    FrameReport(const FrameReport&) = delete;
    FrameReport& operator=(const FrameReport&) = delete;

    // Sends every frame to a new capture file too; false when it cannot be
    // written.
    bool OpenCapture(const std::string& path);
    // False when the capture file could not be written completely.
    bool CloseCapture();

    // Reports every frame `decoder` ends from now on, while the report lives.
    void Watch(TelemetryDecoder& decoder);
    // Reports one frame of a decode into `store`.
    void Report(const TelemetryStore& store, const FrameVerdict& verdict);

    // A new log: its frames count from 1.
    void LogStarted() { frameNumber_ = 0; }

private:
    static void OnFrame(void* context, const FrameVerdict& verdict);
    void WriteLine(const FrameVerdict& verdict, std::string_view timestamp);
    const std::string& TimestampJson(std::string_view timestamp);

    TelemetryDecoder* watched_ = nullptr;
    std::ostream* lines_;
    PcapFile capture_;
    std::uint64_t frameNumber_ = 0;
    std::string line_;  // reused: one line's worth of memory
    // Frames share a timestamp text for long runs: it is converted once.
    std::string timestampText_;
    std::string timestampJson_;
    bool timestampConverted_ = false;
};

}  // namespace corvane
