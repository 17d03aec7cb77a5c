// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/frame_index.h"

#include <bit>

#include "decode/telemetry_decoder.h"

namespace corvane {

static_assert(sizeof(FrameIndexEntry) <= 24, "an index entry stays compact");

void FrameIndex::Append(const FrameVerdict& verdict)
{
    if ((size_ >> kChunkBits) >= chunks_.size()) {
        chunks_.push_back(std::make_unique<Chunk>());
    }
    FrameIndexEntry& entry = (*chunks_[size_ >> kChunkBits])[size_ & kChunkMask];
    entry.Offset = verdict.Offset;
    entry.Timestamp = verdict.Timestamp;
    entry.Record = verdict.Record;
    entry.Length = static_cast<std::uint16_t>(verdict.Length);
    entry.Facts = verdict.Facts;
    entry.Reason = verdict.Reason;
    entry.StaleFrom = static_cast<std::uint8_t>(verdict.StaleFrom);
    entry.EscapeAtStart = verdict.EscapeAtStart;
    ++size_;
    for (std::uint8_t facts = verdict.Facts; facts != 0; facts &= facts - 1) {
        ++factCounts_[static_cast<std::size_t>(std::countr_zero(facts))];
    }
    ++reasonCounts_[static_cast<std::size_t>(verdict.Reason)];
}

void FrameIndex::Reset()
{
    chunks_.clear();
    size_ = 0;
    factCounts_ = {};
    reasonCounts_ = {};
}

std::uint64_t FrameIndex::FactCount(FrameFact fact) const
{
    return factCounts_[static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(fact)))];
}

std::size_t FrameIndex::MemoryBytes() const
{
    return chunks_.size() * sizeof(Chunk) + chunks_.capacity() * sizeof(chunks_[0]);
}

void FrameIndex::OnFrame(void* context, const FrameVerdict& verdict)
{
    static_cast<FrameIndex*>(context)->Append(verdict);
}

void FrameIndex::Attach(TelemetryDecoder& decoder) { decoder.SetFrameObserver(&OnFrame, this); }

void FrameIndex::Detach(TelemetryDecoder& decoder) { decoder.SetFrameObserver(nullptr, nullptr); }

}  // namespace corvane
