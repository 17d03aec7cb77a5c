// SPDX-License-Identifier: GPL-3.0-or-later
// KISS deframing as a state machine that is fed bytes: a log file, a live
// TNC connection or a growing log can each be one feeder. It collects one
// frame at a time into a 512-position buffer, undoing the FESC escapes.
//
// The buffer is never cleared, so positions beyond a short frame's end keep
// the bytes of earlier frames; the frame decoder relies on that. The escape
// state survives from one frame to the next and is cleared only by Reset().
//
// Runs of ordinary bytes are copied 16 at a time where the machine allows
// (SetWideScan); the byte-at-a-time path gives the same frames everywhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "decode/ordinary_run.h"

namespace corvane {

inline constexpr std::uint8_t FEND = 0xC0;
inline constexpr std::uint8_t FESC = 0xDB;
inline constexpr std::uint8_t TFEND = 0xDC;
inline constexpr std::uint8_t TFESC = 0xDD;
// A KISS command byte names its port in its high nibble.
inline constexpr int kKissPortShift = 4;

inline constexpr int kFrameCapacity = 512;

class KissFrameReader {
public:
    enum class Event {
        None,        // all bytes consumed, no frame ended
        FrameEnded,  // a frame is complete in the buffer
        Abort,       // a frame needs a position beyond 512: not a KISS log
    };

    // Whether runs of ordinary bytes are copied 16 at a time (the default
    // where the machine has SSE2) or every byte takes the one-at-a-time path.
    // Both give the same frames; the switch lets tests run both.
    void SetWideScan(bool wide) { wideScan_ = wide && kWideOrdinaryRunAvailable; }
    bool WideScan() const { return wideScan_; }

    // Starts a new stream: outside any frame, no escape pending unless
    // `escapePending` carries one over (to read one frame of a stream again
    // from its opening FEND). The buffer keeps its bytes. `streamOffset` is
    // the offset of the stream's next byte.
    void Reset(std::uint64_t streamOffset = 0, bool escapePending = false);
    // The same stream goes on over a new connection: outside any frame, no
    // escape pending, the counts of skipped bytes kept.
    void StartConnection();

    // After Abort: gives up the frame that overflowed and goes on with the
    // stream. The rest of that frame, through the FEND that closes it, is
    // skipped; the escape state is cleared.
    void DiscardFrame();

    // Consumes bytes until a frame ends, the frame overflows, or the bytes
    // run out; `consumed` tells how many were used (through the overflowing
    // byte on Abort). Bytes outside a frame are skipped until a FEND opens
    // one. After Abort the reader stays aborted until Reset() or DiscardFrame().
    Event Feed(const std::uint8_t* data, std::size_t size, std::size_t& consumed);

    // Called by FeedFrames() with each frame that ends, in the buffer as
    // Feed() leaves it; returns false to stop feeding there.
    using FrameSink = bool (*)(void* context);

    // Feed() that goes on after each frame: every frame the bytes complete
    // goes to `sink`. Returns None when all bytes are consumed, FrameEnded
    // when the sink stopped (`consumed` through that frame's FEND), or Abort
    // as Feed() does.
    Event FeedFrames(const std::uint8_t* data, std::size_t size, std::size_t& consumed,
                     FrameSink sink, void* context);

    // Puts a frame collected elsewhere into the buffer as if it had been
    // read here: `content` (at most 511 bytes) at positions 1.., its closing
    // FEND after it. `offset` is where its opening FEND stood, `endOffset`
    // the offset after its closing one; no escape is pending after it.
    void LoadFrame(std::span<const std::uint8_t> content, std::uint64_t offset,
                   std::uint64_t endOffset);

    // The stream has ended. A frame still open ends here: its terminator
    // position is counted and nothing is stored there. Returns FrameEnded
    // for such a frame, Abort when that position is beyond 512, else None.
    Event Finish();

    // Position 1..512 of the buffer; position 1 holds the KISS command byte.
    std::uint8_t At(int position) const { return buffer_[static_cast<std::size_t>(position)]; }
    // The buffer itself: Data()[position] is At(position).
    const std::uint8_t* Data() const { return buffer_.data(); }
    // `count` bytes from `position` on, one character per byte.
    std::string_view Text(int position, int count) const
    {
        return {reinterpret_cast<const char*>(buffer_.data()) + position,
                static_cast<std::size_t>(count)};
    }
    // Positions used by the last frame, its terminator included.
    int FramePos() const { return framePos_; }
    bool EscapePending() const { return escapePending_; }
    bool InFrame() const { return inFrame_; }
    // After DiscardFrame(): the rest of the dropped frame is still being skipped.
    bool SkippingFrame() const { return discarding_; }
    // Where in the stream the FEND that opened the current or last frame
    // stands, and whether an escape was pending when it opened.
    std::uint64_t FrameOffset() const { return frameOffset_; }
    bool EscapeAtFrameStart() const { return escapeAtStart_; }
    // Bytes skipped since Reset() between a closing FEND and the next FEND,
    // and whether one such stretch had room for a frame.
    std::uint64_t SkippedBytes() const { return skipped_; }
    bool SkippedRoomForFrame() const { return skippedRoom_; }
    // Bytes consumed since Reset(), plus its `streamOffset`.
    std::uint64_t StreamOffset() const { return streamOffset_; }

private:
    template <class OrdinaryRun>
    Event FeedWith(const std::uint8_t* data, std::size_t size, std::size_t& consumed);
    template <class OrdinaryRun>
    Event FeedFramesWith(const std::uint8_t* data, std::size_t size, std::size_t& consumed,
                         FrameSink sink, void* context);
    template <class OrdinaryRun>
    Event FeedFrame(const std::uint8_t* data, const std::uint8_t* p, const std::uint8_t* end,
                    std::size_t& consumed);
    bool Store(int position, std::uint8_t byte);
    Event Overflow(int position);
    void OpenFrame(const std::uint8_t* data, const std::uint8_t* fend);
    void NoteSkipped(std::uint64_t bytesBeforeFend);

    std::array<std::uint8_t, kFrameCapacity + 1 + kOrdinaryRunSlack> buffer_{};
    bool wideScan_ = kWideOrdinaryRunAvailable;
    int framePos_ = 0;
    bool escapePending_ = false;
    bool inFrame_ = false;
    bool aborted_ = false;
    bool discarding_ = false;
    bool escapeAtStart_ = false;
    std::uint64_t frameOffset_ = 0;
    std::uint64_t streamOffset_ = 0;
    bool frameClosed_ = false;       // a frame has ended since Reset()
    std::uint64_t skipStretch_ = 0;  // bytes skipped since the last closing FEND
    std::uint64_t skipped_ = 0;
    bool skippedRoom_ = false;
};

}  // namespace corvane
