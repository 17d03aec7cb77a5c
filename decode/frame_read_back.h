// SPDX-License-Identifier: GPL-3.0-or-later
// One frame read again from the bytes of its stream, unescaped exactly as
// the decoder's reader did it: the bytes are fed to a KISS reader that
// starts with the escape state the frame opened in. Each position says
// whether an escape sequence produced it, or whether an escape left it
// unwritten (a FESC not followed by TFEND or TFESC): the decoder saw a
// byte of an earlier frame there, which the frame's own bytes cannot tell.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "decode/kiss_frame_reader.h"

namespace corvane {

// Bytes from a frame's opening FEND that always hold the whole frame: every
// position escaped, the FENDs around it and the byte that overflows.
inline constexpr int kMaxRawFrameBytes = 2 * kFrameCapacity + 4;

enum class BytePlace : std::uint8_t {
    Plain,
    Escaped,    // a FESC with TFEND or TFESC gave it
    Unwritten,  // a FESC reserved it and nothing was stored
};

struct ReadBackFrame {
    std::vector<std::uint8_t> Bytes;  // the unescaped frame, command byte first
    std::vector<BytePlace> Places;    // one per byte
};

// `raw` starts at the frame's opening FEND; `length` is the index's length
// (positions used, command byte included), which bounds what is returned.
// Unwritten positions read as 0.
ReadBackFrame ReadFrameBack(std::span<const std::uint8_t> raw, bool escapeAtStart, int length);
// The same with `reader`'s buffer: when it has read every earlier frame of
// the stream in order, unwritten positions hold what the decoder saw there.
ReadBackFrame ReadFrameBack(KissFrameReader& reader, std::span<const std::uint8_t> raw,
                            bool escapeAtStart, int length);

// The frame's bytes as ReadFrameBack gives them, taken straight from `raw`
// when no escape is involved (a frame's bytes then stand in the stream as
// the reader stores them, through the FEND that closes the frame); nothing
// when an escape, or anything unexpected, needs the full read-back.
std::optional<std::span<const std::uint8_t>> PlainFrameBytes(std::span<const std::uint8_t> raw,
                                                             bool escapeAtStart, int length);

// The frame's first bytes, up to `wanted`, that stand plain in `raw`: all
// of a frame PlainFrameBytes takes whole, else those before the first
// escape or FEND, which the reader stores as they stand. None when the
// frame starts in an escape or `raw` does not start it.
std::span<const std::uint8_t> PlainFrameStart(std::span<const std::uint8_t> raw, bool escapeAtStart,
                                              int length, std::size_t wanted);

}  // namespace corvane
