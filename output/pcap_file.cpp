// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/pcap_file.h"

#include <pcap/pcap.h>

#include <cstdio>
#include <limits>

namespace corvane {
namespace {

// Any frame fits: the reader keeps 512 positions at most.
constexpr int kSnapLength = 65535;
constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kUsPerMs = 1000;
// A packet's seconds are an unsigned 32-bit count in the file.
constexpr std::int64_t kLastFileSecond = std::numeric_limits<std::uint32_t>::max();
// What an empty packet's bytes point at.
constexpr u_char kNoBytes[1]{};

bool FitsTheFile(std::int64_t instantMs)
{
    return instantMs >= 0 && instantMs / kMsPerSecond <= kLastFileSecond;
}

}  // namespace

PcapFile::~PcapFile() { Close(); }

bool PcapFile::Open(const std::string& path)
{
    Close();
    capture_ = pcap_open_dead(DLT_AX25_KISS, kSnapLength);
    if (capture_ == nullptr) {
        return false;
    }
    // Opened here, not by name in libpcap, which would take "-" for stdout.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        dumper_ = pcap_dump_fopen(capture_, file);
        if (dumper_ == nullptr) {
            std::fclose(file);
        }
    }
    if (dumper_ == nullptr) {
        pcap_close(capture_);
        capture_ = nullptr;
        return false;
    }
    lastInstantMs_ = 0;
    return true;
}

std::int64_t PcapFile::PacketInstantMs(std::optional<std::int64_t> instantMs)
{
    if (instantMs && FitsTheFile(*instantMs)) {
        lastInstantMs_ = *instantMs;
    }
    return lastInstantMs_;
}

void PcapFile::Write(std::span<const std::uint8_t> frame,
                     std::optional<std::int64_t> frameInstantMs)
{
    const std::int64_t instantMs = PacketInstantMs(frameInstantMs);
    pcap_pkthdr header{};
    header.ts.tv_sec = static_cast<time_t>(instantMs / kMsPerSecond);
    header.ts.tv_usec = static_cast<suseconds_t>(instantMs % kMsPerSecond * kUsPerMs);
    header.caplen = static_cast<bpf_u_int32>(frame.size());
    header.len = header.caplen;
    pcap_dump(reinterpret_cast<u_char*>(dumper_), &header, frame.empty() ? kNoBytes : frame.data());
}

bool PcapFile::Close()
{
    bool written = true;
    if (dumper_ != nullptr) {
        // pcap_dump ignores its own write errors; the stream keeps them.
        written = pcap_dump_flush(dumper_) == 0 && std::ferror(pcap_dump_file(dumper_)) == 0;
        pcap_dump_close(dumper_);
        dumper_ = nullptr;
    }
    if (capture_ != nullptr) {
        pcap_close(capture_);
        capture_ = nullptr;
    }
    return written;
}

}  // namespace corvane
