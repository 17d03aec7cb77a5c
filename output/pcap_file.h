// SPDX-License-Identifier: GPL-3.0-or-later
// A capture file that packet analysers open: link type 202, AX.25 behind a
// one-byte KISS header, so each packet is a frame as the log holds it once
// unescaped, command byte first. Packets are written as frames arrive; the
// file never holds more than one in memory.
//
// Each packet is dated by its frame's timestamp when that names an instant,
// else by the last dated packet, else 1970-01-01.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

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
    // `instantMs` is the frame's timestamp's instant; a frame without one
    // (or one the file cannot hold) keeps the time of the packet before.
    void Write(std::span<const std::uint8_t> frame, std::optional<std::int64_t> instantMs);
    // Writes what is buffered and closes the file; false when any write failed.
    bool Close();
    bool IsOpen() const { return dumper_ != nullptr; }

private:
    std::int64_t PacketInstantMs(std::optional<std::int64_t> instantMs);

    pcap* capture_ = nullptr;
    pcap_dumper* dumper_ = nullptr;
    std::int64_t lastInstantMs_ = 0;
};

}  // namespace corvane
