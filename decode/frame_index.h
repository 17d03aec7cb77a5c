// SPDX-License-Identifier: GPL-3.0-or-later
// The frame index: a compact entry for every frame a decoder ends, enough to
// list, count, filter and sort millions of frames and to read any one of
// them back from its log. An entry takes 24 bytes; entries are kept in
// fixed-size chunks, so a growing index never copies what it holds.
//
// It is filled by watching a decoder (Attach) or by appending verdicts (a
// live session); Reset() starts it afresh (a new run, a rotated recording).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "decode/frame_verdict.h"
#include "model/telemetry_store.h"

namespace corvane {

class TelemetryDecoder;

struct FrameIndexEntry {
    std::uint64_t Offset = 0;  // of the FEND that opened the frame
    TextRef Timestamp;         // the current timestamp once the frame was decoded
    std::int16_t Record = 0;   // 0 for none
    std::uint16_t Length = 0;  // positions used, the command byte included
    std::uint8_t Facts = 0;
    FrameReason Reason = FrameReason::None;
    std::uint8_t StaleFrom = 0;  // see FrameVerdict::StaleFrom
    bool EscapeAtStart = false;
};

inline constexpr int kReasonCount = 4;  // FrameReason values, None included

class FrameIndex {
public:
    FrameIndex() = default;
    FrameIndex(const FrameIndex&) = delete;
    FrameIndex& operator=(const FrameIndex&) = delete;

    void Append(const FrameVerdict& verdict);
    void Reset();

    std::size_t Size() const { return size_; }
    // Frame `row` counting from 0, in stream order.
    const FrameIndexEntry& At(std::size_t row) const
    {
        return (*chunks_[row >> kChunkBits])[row & kChunkMask];
    }

    // Frames that carry the fact (one bit of FrameFact) / the reason.
    std::uint64_t FactCount(FrameFact fact) const;
    std::uint64_t ReasonCount(FrameReason reason) const
    {
        return reasonCounts_[static_cast<std::size_t>(reason)];
    }
    // Bytes held per frame, chunk slack included.
    std::size_t MemoryBytes() const;

    // Appends every frame `decoder` ends until Detach(decoder).
    void Attach(TelemetryDecoder& decoder);
    static void Detach(TelemetryDecoder& decoder);

private:
    static constexpr int kChunkBits = 16;
    static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
    static constexpr std::size_t kChunkMask = kChunkSize - 1;
    static constexpr int kFactBits = 8;
    using Chunk = std::array<FrameIndexEntry, kChunkSize>;

    static void OnFrame(void* context, const FrameVerdict& verdict);

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::size_t size_ = 0;
    std::array<std::uint64_t, kFactBits> factCounts_{};
    std::array<std::uint64_t, kReasonCount> reasonCounts_{};
};

}  // namespace corvane
