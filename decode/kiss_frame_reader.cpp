// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/kiss_frame_reader.h"

#include <cstring>

namespace corvane {
namespace {

// A lookup table, so each byte costs one load instead of four compares.
constexpr std::array<bool, 256> kSpecialBytes = [] {
    std::array<bool, 256> special{};
    for (const std::uint8_t b : {FEND, FESC, TFEND, TFESC}) {
        special[b] = true;
    }
    return special;
}();

bool IsSpecial(std::uint8_t b) { return kSpecialBytes[b]; }

// A stretch of skipped bytes this long could have held a frame of its own.
constexpr std::uint64_t kRoomForFrame = 8;

}  // namespace

// A pending escape can be passed in so that a read-back starts in the state its frame opened in.
// frameClosed_ false keeps bytes before the first FEND out of the skip counts.
void KissFrameReader::Reset(std::uint64_t streamOffset, bool escapePending)
{
    framePos_ = 0;
    escapePending_ = escapePending;
    inFrame_ = false;
    aborted_ = false;
    discarding_ = false;
    streamOffset_ = streamOffset;
    frameClosed_ = false;
    skipStretch_ = 0;
    skipped_ = 0;
    skippedRoom_ = false;
}

// Framing starts over, but the skip totals and the stream offset carry across connections.
void KissFrameReader::StartConnection()
{
    const std::uint64_t skipped = skipped_;
    const bool skippedRoom = skippedRoom_;
    Reset(streamOffset_);
    skipped_ = skipped;
    skippedRoom_ = skippedRoom;
}

// The content takes positions 1 to n and a FEND position n + 1, leaving the reader as if it had
// just closed that frame; the content and that FEND must fit the buffer.
void KissFrameReader::LoadFrame(std::span<const std::uint8_t> content, std::uint64_t offset,
                                std::uint64_t endOffset)
{
    const int length = static_cast<int>(content.size());
    std::memcpy(buffer_.data() + 1, content.data(), content.size());
    buffer_[static_cast<std::size_t>(length + 1)] = FEND;
    framePos_ = length + 1;
    frameOffset_ = offset;
    escapeAtStart_ = false;
    escapePending_ = false;
    inFrame_ = false;
    aborted_ = false;
    discarding_ = false;
    frameClosed_ = true;
    streamOffset_ = endOffset;
}

// Skipped bytes count as a gap only once a frame has closed. The stretch also holds earlier blocks
// that had no FEND. Example: 5 such bytes, then 4 before this FEND, make 9, which is at least
// kRoomForFrame.
void KissFrameReader::NoteSkipped(std::uint64_t bytesBeforeFend)
{
    if (!frameClosed_) {
        skipStretch_ = 0;  // bytes before the first frame are no gap between frames
        return;
    }
    skipStretch_ += bytesBeforeFend;
    skipped_ += skipStretch_;
    skippedRoom_ = skippedRoom_ || skipStretch_ >= kRoomForFrame;
    skipStretch_ = 0;
}

// Clears the abort, so Feed works again. The bytes through the next FEND are dropped, and the
// escape state is cleared so nothing carries into the next frame.
void KissFrameReader::DiscardFrame()
{
    aborted_ = false;
    discarding_ = true;
    inFrame_ = false;
    escapePending_ = false;
}

// streamOffset_ is still the offset of data[0], since it only advances when Feed returns, so the
// FEND's offset is that plus its distance into the block.
void KissFrameReader::OpenFrame(const std::uint8_t* data, const std::uint8_t* fend)
{
    inFrame_ = true;
    framePos_ = 0;
    escapeAtStart_ = escapePending_;
    frameOffset_ = streamOffset_ + static_cast<std::uint64_t>(fend - data);
}

// aborted_ makes every later Feed and Finish return Abort until DiscardFrame or Reset.
KissFrameReader::Event KissFrameReader::Overflow(int position)
{
    framePos_ = position;
    inFrame_ = false;
    aborted_ = true;
    return Event::Abort;
}

bool KissFrameReader::Store(int position, std::uint8_t byte)
{
    // Positions 1 to kFrameCapacity exist; anything beyond reports failure without writing.
    if (position > kFrameCapacity) {
        return false;
    }
    buffer_[static_cast<std::size_t>(position)] = byte;
    return true;
}

KissFrameReader::Event KissFrameReader::Feed(const std::uint8_t* data, std::size_t size,
                                             std::size_t& consumed)
{
    // Both paths run the same loop; only how ordinary runs are copied differs.
    return wideScan_ ? FeedWith<WideOrdinaryRun>(data, size, consumed)
                     : FeedWith<NoOrdinaryRun>(data, size, consumed);
}

KissFrameReader::Event KissFrameReader::FeedFrames(const std::uint8_t* data, std::size_t size,
                                                   std::size_t& consumed, FrameSink sink,
                                                   void* context)
{
    return wideScan_ ? FeedFramesWith<WideOrdinaryRun>(data, size, consumed, sink, context)
                     : FeedFramesWith<NoOrdinaryRun>(data, size, consumed, sink, context);
}

// One loop for all the frames of a block: short frames cost no more than
// their bytes and the sink.
template <class OrdinaryRun>
KissFrameReader::Event KissFrameReader::FeedFramesWith(const std::uint8_t* data, std::size_t size,
                                                       std::size_t& consumed, FrameSink sink,
                                                       void* context)
{
    // After each ended frame the sink is called. The loop stops at any other event, at an empty
    // remainder (which returns None), or when the sink declines. consumed then covers every frame
    // fed.
    std::size_t done = 0;
    for (;;) {
        std::size_t used = 0;
        const Event event = FeedWith<OrdinaryRun>(data + done, size - done, used);
        done += used;
        if (event != Event::FrameEnded || !sink(context)) {
            consumed = done;
            return event;
        }
    }
}

template <class OrdinaryRun>
inline KissFrameReader::Event KissFrameReader::FeedWith(const std::uint8_t* data, std::size_t size,
                                                        std::size_t& consumed)
{
    const std::uint8_t* p = data;
    const std::uint8_t* const end = data + size;
    // The default for paths that use the whole block; paths that end a frame overwrite it.
    consumed = size;
    if (aborted_) {
        return Event::Abort;
    }
    // The FEND that ends a discarded frame is consumed, not taken as the opener of the next frame.
    if (discarding_) {
        const void* close = size == 0 ? nullptr : std::memchr(p, FEND, size);
        if (close == nullptr) {
            streamOffset_ += size;
            return Event::None;
        }
        p = static_cast<const std::uint8_t*>(close) + 1;
        discarding_ = false;
    }
    if (!inFrame_) {
        // Frames usually follow each other directly; otherwise skip to the
        // next FEND.
        const std::size_t left = static_cast<std::size_t>(end - p);
        // Checking the first byte alone covers frames that follow each other directly.
        const void* open = left == 0 ? nullptr : *p == FEND ? p : std::memchr(p, FEND, left);
        if (open == nullptr) {
            // Counted into the skip totals once a FEND turns up and a frame has closed.
            skipStretch_ += left;
            streamOffset_ += size;
            return Event::None;
        }
        NoteSkipped(static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(open) - p));
        OpenFrame(data, static_cast<const std::uint8_t*>(open));
        p = static_cast<const std::uint8_t*>(open) + 1;
    }
    return FeedFrame<OrdinaryRun>(data, p, end, consumed);
}

// Collects the open frame from `p` on.
template <class OrdinaryRun>
inline KissFrameReader::Event KissFrameReader::FeedFrame(const std::uint8_t* data,
                                                         const std::uint8_t* p,
                                                         const std::uint8_t* end,
                                                         std::size_t& consumed)
{
    // pos is the last position written; the next byte goes to pos + 1.
    int pos = framePos_;
    while (p != end) {
        // Whatever run Copy takes is stored from position pos + 1, at most the room left. The byte
        // after it is then handled here.
        const std::size_t run = OrdinaryRun::Copy(p, end, buffer_.data() + pos + 1,
                                                  kFrameCapacity - pos, escapePending_);
        p += run;
        pos += static_cast<int>(run);
        if (p == end) {
            break;
        }
        const std::uint8_t b = *p++;
        if (!IsSpecial(b)) {
            // Example: with pos at the capacity, 512, the byte would need position 513, so the
            // frame aborts with 513.
            if (pos >= kFrameCapacity) {
                consumed = static_cast<std::size_t>(p - data);
                streamOffset_ += consumed;
                return Overflow(pos + 1);
            }
            buffer_[static_cast<std::size_t>(++pos)] = b;
            continue;
        }
        // A special byte takes the next position first. A closing FEND is stored there, so a frame
        // of 3 bytes closes with framePos_ 4.
        ++pos;
        if (b == FEND) {
            consumed = static_cast<std::size_t>(p - data);
            streamOffset_ += consumed;
            if (!Store(pos, b)) {
                return Overflow(pos);
            }
            framePos_ = pos;
            inFrame_ = false;
            frameClosed_ = true;
            return Event::FrameEnded;
        }
        bool fits = true;
        // The FESC reserves its position and stores nothing. Example: 0x41, FESC, TFEND from
        // position 0 put 0x41 at 1; the FESC reserves 2; TFEND moves back to 2 and stores FEND
        // there.
        if (b == FESC) {
            escapePending_ = true;
            // A reserved position past the buffer means whatever follows
            // stores beyond 512: the frame is lost already.
            fits = pos <= kFrameCapacity;
        } else if ((b == TFEND || b == TFESC) && escapePending_) {
            escapePending_ = false;
            if (pos >= 2) {
                --pos;
                fits = Store(pos, b == TFEND ? FEND : FESC);
            } else {
                // An escape left over from an earlier frame has no position
                // to complete here: the byte is ordinary content.
                fits = Store(pos, b);
            }
        } else {
            fits = Store(pos, b);
        }
        // consumed covers the byte that overflowed.
        if (!fits) {
            consumed = static_cast<std::size_t>(p - data);
            streamOffset_ += consumed;
            return Overflow(pos);
        }
    }
    // The block ran out inside the frame: the position is kept for the next Feed.
    framePos_ = pos;
    streamOffset_ += static_cast<std::size_t>(end - data);
    return Event::None;
}

KissFrameReader::Event KissFrameReader::Finish()
{
    if (aborted_) {
        return Event::Abort;
    }
    // A frame being discarded when the stream ends is simply dropped.
    discarding_ = false;
    if (!inFrame_) {
        return Event::None;
    }
    inFrame_ = false;
    // Counts the position the missing closing FEND would take, matching a frame that closed
    // normally.
    ++framePos_;
    if (framePos_ > kFrameCapacity) {
        aborted_ = true;
        return Event::Abort;
    }
    return Event::FrameEnded;
}

}  // namespace corvane
