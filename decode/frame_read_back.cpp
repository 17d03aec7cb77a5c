// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/frame_read_back.h"

#include <algorithm>

namespace corvane {
namespace {

bool IsEscapeEnd(std::uint8_t b) { return b == TFEND || b == TFESC; }

}  // namespace

ReadBackFrame ReadFrameBack(std::span<const std::uint8_t> raw, bool escapeAtStart, int length)
{
    KissFrameReader reader;
    return ReadFrameBack(reader, raw, escapeAtStart, length);
}

ReadBackFrame ReadFrameBack(KissFrameReader& reader, std::span<const std::uint8_t> raw,
                            bool escapeAtStart, int length)
{
    // Offsets do not matter for a read-back; only the escape state the frame opened in does.
    reader.Reset(0, escapeAtStart);
    // Indexed by position, with index 0 unused; one slot beyond the capacity covers the position
    // that overflows.
    std::vector<BytePlace> places(kFrameCapacity + 2, BytePlace::Plain);
    bool ended = false;
    // Most frames hold no escape: they are fed whole and every byte is plain.
    const auto close = raw.empty() ? raw.end() : std::find(raw.begin() + 1, raw.end(), FEND);
    if (!escapeAtStart && close != raw.end() && std::find(raw.begin(), close, FESC) == close) {
        std::size_t consumed = 0;
        const auto whole = static_cast<std::size_t>(close - raw.begin()) + 1;
        // Any event, a frame end or an abort, ends the frame. The bytes the reader did not take
        // are left for the byte-by-byte loop.
        ended = reader.Feed(raw.data(), whole, consumed) != KissFrameReader::Event::None;
        raw = raw.subspan(consumed);
    }
    // One byte at a time, so the position change of each byte can be seen.
    for (const std::uint8_t b : ended ? std::span<const std::uint8_t>() : raw) {
        const bool wasPending = reader.EscapePending();
        const int before = reader.FramePos();
        std::size_t consumed = 0;
        const auto event = reader.Feed(&b, 1, consumed);
        const int after = reader.FramePos();
        if (event != KissFrameReader::Event::None) {
            ended = true;
            break;
        }
        // Bytes read while no frame is open give no position.
        if (!reader.InFrame()) {
            continue;
        }
        // The reader has already reserved the FESC's position. If a TFEND or TFESC follows, the
        // next branch overwrites this mark with Escaped.
        if (b == FESC) {
            places[static_cast<std::size_t>(after)] = BytePlace::Unwritten;
        } else if (IsEscapeEnd(b) && wasPending && after == before) {
            places[static_cast<std::size_t>(after)] = BytePlace::Escaped;
        }
    }
    // The stream ran out before a closing FEND: Finish counts the position that FEND would take,
    // as for a cut-off frame.
    if (!ended) {
        reader.Finish();
    }
    const int count = std::clamp(length, 0, kFrameCapacity);
    ReadBackFrame frame;
    // Position 1, the command byte, is at Data() + 1. Positions this read did not write keep what
    // the reader's buffer held.
    frame.Bytes.assign(reader.Data() + 1, reader.Data() + 1 + count);
    frame.Places.assign(places.begin() + 1, places.begin() + 1 + count);
    return frame;
}

std::optional<std::span<const std::uint8_t>> PlainFrameBytes(std::span<const std::uint8_t> raw,
                                                             bool escapeAtStart, int length)
{
    const auto count = static_cast<std::size_t>(std::clamp<int>(length, 0, kFrameCapacity));
    // raw must hold the opening FEND plus at least count bytes after it.
    if (escapeAtStart || raw.size() <= count || raw[0] != FEND) {
        return std::nullopt;
    }
    const auto bytes = raw.subspan(1, count);
    if (count == 0) {
        return bytes;
    }
    // The last position may be the closing FEND, which the reader stores as it stands. A FESC
    // anywhere, or a FEND earlier on, makes the reader's bytes differ from raw.
    const auto beforeLast = bytes.first(count - 1);
    const bool plain = std::none_of(beforeLast.begin(), beforeLast.end(),
                                    [](std::uint8_t b) { return b == FEND || b == FESC; }) &&
                       bytes.back() != FESC;
    return plain ? std::optional(bytes) : std::nullopt;
}

std::span<const std::uint8_t> PlainFrameStart(std::span<const std::uint8_t> raw, bool escapeAtStart,
                                              int length, std::size_t wanted)
{
    const auto count = static_cast<std::size_t>(std::clamp<int>(length, 0, kFrameCapacity));
    // A frame no longer than `wanted` is tried whole first.
    if (count <= wanted) {
        if (const auto whole = PlainFrameBytes(raw, escapeAtStart, length)) {
            return *whole;
        }
    }
    if (escapeAtStart || raw.empty() || raw[0] != FEND) {
        return {};
    }
    // At most wanted, count and the bytes after the opening FEND, cut at the first FEND or FESC.
    // Example: wanted 20 and raw FEND, a, b, FESC, ... give a, b.
    const auto candidates = raw.subspan(1, std::min({wanted, count, raw.size() - 1}));
    const auto special = std::find_if(candidates.begin(), candidates.end(),
                                      [](std::uint8_t b) { return b == FEND || b == FESC; });
    return candidates.first(static_cast<std::size_t>(special - candidates.begin()));
}

}  // namespace corvane
