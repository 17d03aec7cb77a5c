// SPDX-License-Identifier: GPL-3.0-or-later
// A capture file that packet analysers open: link type 202, AX.25 behind a
// one-byte KISS header, so each packet is a frame as the log holds it once
// unescaped, command byte first. Packets are written as frames arrive; the
// file never holds more than one in memory.
//
// Each packet is dated by its frame's timestamp text when a date and time
// in it parse, else by the last dated packet, else 1970-01-01.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct pcap;
struct pcap_dumper;

namespace corvane {

class PcapFile {
public:
    PcapFile() = default;
    ~PcapFile();
    PcapFile(const PcapFile&) = delete;
    PcapFile& operator=(const PcapFile&) = delete;

    // Creates or replaces the file and writes its header; false when it
    // cannot be written.
    bool Open(const std::string& path);
    // Appends one packet (after a successful Open); an empty frame is a
    // packet of length 0.
    void Write(std::span<const std::uint8_t> frame, std::string_view timestampText);
    // Writes what is buffered and closes the file; false when any write failed.
    bool Close();
    bool IsOpen() const { return dumper_ != nullptr; }

private:
    std::int64_t PacketInstantMs(std::string_view timestampText);

    pcap* capture_ = nullptr;
    pcap_dumper* dumper_ = nullptr;
    // Frames share a timestamp text for long runs: it is parsed once.
    std::string parsedText_;
    std::optional<std::int64_t> parsedInstantMs_;
    bool parsedOnce_ = false;
    std::int64_t lastInstantMs_ = 0;
};

}  // namespace corvane
