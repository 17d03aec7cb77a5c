// SPDX-License-Identifier: GPL-3.0-or-later
// The frame index: a compact entry for every frame a decoder ends, enough to
// list, count, filter and sort millions of frames and to read any one of
// them back from its log.
//
// A frame takes one 8-byte word (low half of its offset, length, facts,
// reason, stale position, escape state), kept in fixed-size chunks so a
// growing index never copies what it holds. What changes rarely is kept
// once per change beside the words: the offset's high half, the current
// timestamp, and the record of the frames that went to one.
//
// It is filled by a decoder it is set on (TelemetryDecoder::SetFrameIndex)
// or by appending verdicts; Reset() starts it afresh (a new run, a rotated recording).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "decode/frame_index_word.h"
#include "decode/frame_verdict.h"
#include "model/telemetry_store.h"

namespace corvane {

// One frame of the index, unpacked.
struct FrameIndexEntry {
    std::uint64_t Offset = 0;  // of the FEND that opened the frame
    TimestampRef Timestamp;    // the current timestamp once the frame was decoded
    std::int16_t Record = 0;   // 0 for none
    std::uint16_t Length = 0;  // positions used, the command byte included
    std::uint8_t Facts = 0;
    FrameReason Reason = FrameReason::None;
    std::uint8_t StaleFrom = 0;  // see FrameVerdict::StaleFrom
    bool EscapeAtStart = false;
};

class FrameIndex {
public:
    FrameIndex() = default;
    FrameIndex(const FrameIndex&) = delete;
    FrameIndex& operator=(const FrameIndex&) = delete;

    // Inline: a decoder with an index attached appends every frame it ends.
    void Append(const FrameVerdict& verdict)
    {
        if (next_ == chunkEnd_) {
            AddChunk();
        }
        *next_++ = frame_word::Packed(verdict);
        if (verdict.Offset >> frame_word::kOffsetBits != offsetHigh_ ||
            verdict.Timestamp != timestamp_ || verdict.Record != 0) {
            NoteChanges(verdict);
        }
        ++verdictCounts_[verdict.Facts | static_cast<std::size_t>(verdict.Reason)
                                             << frame_word::kFactsBits];
        ++size_;
    }
    void Reset();

    std::size_t Size() const { return size_; }
    // Frame `row` counting from 0, in stream order.
    FrameIndexEntry At(std::size_t row) const;
    // The parts of At() a filter or a sort reads, without the lookups.
    std::uint8_t FactsAt(std::size_t row) const
    {
        return static_cast<std::uint8_t>(
            frame_word::Field(Word(row), frame_word::kFactsShift, frame_word::kFactsBits));
    }
    FrameReason ReasonAt(std::size_t row) const
    {
        return static_cast<FrameReason>(
            frame_word::Field(Word(row), frame_word::kReasonShift, frame_word::kReasonBits));
    }
    std::uint16_t LengthAt(std::size_t row) const
    {
        return static_cast<std::uint16_t>(
            frame_word::Field(Word(row), frame_word::kLengthShift, frame_word::kLengthBits));
    }
    // The first frame that went to `record` (from 1); nothing when none did.
    std::optional<std::size_t> FirstFrameOfRecord(int record) const;

    // Frames that carry the fact (one bit of FrameFact) / the reason.
    std::uint64_t FactCount(FrameFact fact) const;
    std::uint64_t ReasonCount(FrameReason reason) const;
    // Bytes held, side tables and chunk slack included.
    std::size_t MemoryBytes() const;

private:
    // 2^18 words make a 2 MiB chunk.
    static constexpr int kChunkBits = 18;
    static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
    static constexpr std::size_t kChunkMask = kChunkSize - 1;
    // Frames are counted by their facts and reason together, one counter
    // for each combination of the two.
    static constexpr std::size_t kVerdictKinds = std::size_t{kReasonCount}
                                                 << frame_word::kFactsBits;

    template <typename Value>
    struct Change {
        std::uint64_t FirstFrame;
        Value Now;
    };
    struct RecordedFrame {
        std::uint64_t Frame : 48;
        std::uint64_t Record : 16;
    };

    struct ChunkFree {
        void operator()(std::uint64_t* chunk) const;
    };
    using ChunkPtr = std::unique_ptr<std::uint64_t[], ChunkFree>;

    static ChunkPtr NewChunk();
    void AddChunk();
    // Keeps what changed with this frame beside the words.
    void NoteChanges(const FrameVerdict& verdict);
    std::uint64_t Word(std::size_t row) const
    {
        return chunks_[row >> kChunkBits][row & kChunkMask];
    }
    std::uint32_t OffsetHighAt(std::size_t row) const;
    TimestampRef TimestampAt(std::size_t row) const;
    std::int16_t RecordAt(std::size_t row) const;

    std::vector<ChunkPtr> chunks_;
    // Where the next word goes and the end of the last chunk.
    std::uint64_t* next_ = nullptr;
    std::uint64_t* chunkEnd_ = nullptr;
    std::size_t size_ = 0;
    std::vector<Change<std::uint32_t>> offsetHighs_;  // empty while offsets fit 32 bits
    std::vector<Change<TimestampRef>> timestamps_;
    std::vector<RecordedFrame> recordedFrames_;
    std::uint32_t offsetHigh_ = 0;  // of the last frame
    TimestampRef timestamp_;        // of the last frame
    std::array<std::uint64_t, kVerdictKinds> verdictCounts_{};
};

}  // namespace corvane
