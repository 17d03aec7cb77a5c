// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/frame_index.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace corvane {
namespace {

using namespace frame_word;

// The value of the last change at or before `row`; `none` before the first.
template <typename Changes, typename Value>
Value ValueAt(const Changes& changes, std::size_t row, Value none)
{
    // upper_bound finds the first change that starts after `row`, so the one before it is the last
    // change at or before `row`. Example: with changes at frames 0 and 100, row 99 lands on the
    // change at 0 and row 100 on the one at 100. The order holds because NoteChanges appends under
    // the growing frame count.
    const auto after = std::upper_bound(
        changes.begin(), changes.end(), row,
        [](std::size_t frame, const auto& change) { return frame < change.FirstFrame; });
    return after == changes.begin() ? none : std::prev(after)->Now;
}

}  // namespace

// The chunk came from aligned_alloc, so it goes back through free, not delete[].
void FrameIndex::ChunkFree::operator()(std::uint64_t* chunk) const { std::free(chunk); }

FrameIndex::ChunkPtr FrameIndex::NewChunk()
{
    // 2^18 words of 8 bytes: 2 MiB per chunk.
    constexpr std::size_t kChunkBytes = kChunkSize * sizeof(std::uint64_t);
    // Every word is written before it is read, so the chunk is not cleared.
    // Aligned to its size, a chunk can be one huge page of the system: one
    // page fault fills it instead of one every 4 KiB.
    auto* chunk = static_cast<std::uint64_t*>(std::aligned_alloc(kChunkBytes, kChunkBytes));
    // aligned_alloc reports failure with null; throwing bad_alloc makes Append fail the way an
    // allocating push_back would.
    if (chunk == nullptr) {
        throw std::bad_alloc();
    }
#if defined(MADV_HUGEPAGE)
    madvise(chunk, kChunkBytes, MADV_HUGEPAGE);  // advice only: ignored where unsupported
#endif
    return ChunkPtr(chunk);
}

void FrameIndex::AddChunk()
{
    // Append calls this when next_ reaches chunkEnd_, which also holds before the first chunk,
    // when both are null.
    chunks_.push_back(NewChunk());
    next_ = chunks_.back().get();
    chunkEnd_ = next_ + kChunkSize;
}

void FrameIndex::NoteChanges(const FrameVerdict& verdict)
{
    // size_ is still this frame's row here: Append counts the frame only after NoteChanges
    // returns.
    const auto high = static_cast<std::uint32_t>(verdict.Offset >> frame_word::kOffsetBits);
    if (high != offsetHigh_) {
        offsetHigh_ = high;
        offsetHighs_.push_back({size_, high});
    }
    if (verdict.Timestamp != timestamp_) {
        timestamp_ = verdict.Timestamp;
        timestamps_.push_back({size_, verdict.Timestamp});
    }
    // Only frames with a record get an entry, appended in row order, so the table stays sorted by
    // Frame for RecordAt's search.
    if (verdict.Record != 0) {
        recordedFrames_.push_back({size_, static_cast<std::uint16_t>(verdict.Record)});
    }
}

void FrameIndex::Reset()
{
    chunks_.clear();
    next_ = nullptr;
    chunkEnd_ = nullptr;
    size_ = 0;
    offsetHighs_.clear();
    timestamps_.clear();
    recordedFrames_.clear();
    // Zero and the empty timestamp match ValueAt's defaults, so frames with offsets below 2^32 or
    // before any timestamp need no change entry.
    offsetHigh_ = 0;
    timestamp_ = {};
    verdictCounts_ = {};
}

std::uint32_t FrameIndex::OffsetHighAt(std::size_t row) const
{
    return ValueAt(offsetHighs_, row, std::uint32_t{0});
}

TimestampRef FrameIndex::TimestampAt(std::size_t row) const
{
    return ValueAt(timestamps_, row, TimestampRef{});
}

std::int16_t FrameIndex::RecordAt(std::size_t row) const
{
    // Only an exact match counts: a row with no entry of its own went to no record and reads 0.
    const auto at = std::lower_bound(
        recordedFrames_.begin(), recordedFrames_.end(), row,
        [](const RecordedFrame& recorded, std::size_t frame) { return recorded.Frame < frame; });
    return at != recordedFrames_.end() && at->Frame == row ? static_cast<std::int16_t>(at->Record)
                                                           : std::int16_t{0};
}

FrameIndexEntry FrameIndex::At(std::size_t row) const
{
    const std::uint64_t word = Word(row);
    FrameIndexEntry entry;
    // The high half comes from the change table and the low 32 bits from the word. Example: offset
    // 0x100000010 is high 1 and low 0x10.
    entry.Offset = std::uint64_t{OffsetHighAt(row)} << kOffsetBits | Field(word, 0, kOffsetBits);
    entry.Timestamp = TimestampAt(row);
    // The record search is only made when the word's flag says the frame went to one.
    entry.Record = Field(word, kHasRecordShift, 1) != 0 ? RecordAt(row) : std::int16_t{0};
    entry.Length = static_cast<std::uint16_t>(Field(word, kLengthShift, kLengthBits));
    entry.Facts = static_cast<std::uint8_t>(Field(word, kFactsShift, kFactsBits));
    entry.Reason = static_cast<FrameReason>(Field(word, kReasonShift, kReasonBits));
    entry.StaleFrom = StaleFromCode(Field(word, kStaleShift, kStaleBits));
    entry.EscapeAtStart = Field(word, kEscapeShift, 1) != 0;
    return entry;
}

std::optional<std::size_t> FrameIndex::FirstFrameOfRecord(int record) const
{
    // Records are handed out in increasing order, so the frames that went
    // to them are sorted by record as well as by frame.
    const auto at = std::lower_bound(recordedFrames_.begin(), recordedFrames_.end(), record,
                                     [](const RecordedFrame& recorded, int wanted) {
                                         return static_cast<int>(recorded.Record) < wanted;
                                     });
    // Records start at 1, so zero or a negative number finds nothing even if the search landed on
    // an entry.
    if (record <= 0 || at == recordedFrames_.end() || static_cast<int>(at->Record) != record) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(at->Frame);
}

std::uint64_t FrameIndex::FactCount(FrameFact fact) const
{
    std::uint64_t count = 0;
    for (std::size_t kind = 0; kind < kVerdictKinds; ++kind) {
        // A kind's low kFactsBits bits are its facts. Example: kFactData (4) is counted from kind
        // 2 << 6 | 0b000101.
        if ((kind & fact) != 0) {
            count += verdictCounts_[kind];
        }
    }
    return count;
}

std::uint64_t FrameIndex::ReasonCount(FrameReason reason) const
{
    // The kinds of one reason are contiguous: reason r covers r << 6 up to, but not including, (r
    // + 1) << 6.
    const std::size_t first = static_cast<std::size_t>(reason) << kFactsBits;
    std::uint64_t count = 0;
    for (std::size_t kind = first; kind < first + (std::size_t{1} << kFactsBits); ++kind) {
        count += verdictCounts_[kind];
    }
    return count;
}

std::size_t FrameIndex::MemoryBytes() const
{
    // Every chunk is counted whole, so the unused tail of the last one is included.
    return chunks_.size() * kChunkSize * sizeof(std::uint64_t) +
           chunks_.capacity() * sizeof(chunks_[0]) +
           offsetHighs_.capacity() * sizeof(offsetHighs_[0]) +
           timestamps_.capacity() * sizeof(timestamps_[0]) +
           recordedFrames_.capacity() * sizeof(recordedFrames_[0]);
}

}  // namespace corvane
