// SPDX-License-Identifier: GPL-3.0-or-later
// KISS framing as a receiver on a live link does it: every FEND ends the
// frame being collected and opens the next, a FEND clears a pending escape,
// frames with no content are skipped, and after the start of a connection
// the bytes up to its first FEND are dropped. A frame the connection or the
// stream ends before its closing FEND is dropped whole.
//
// Frames are collected into a buffer of the framer's own, so a frame that
// is dropped (cut off or too long) never reaches the decoder's frame
// buffer. A FESC before any byte other than TFEND or TFESC is dropped and
// that byte kept as it is, as KISS receivers do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "decode/kiss_frame_reader.h"

namespace corvane {

// What framing a stream had besides the frames it gave; every field counts
// since the stream (or the counts) began.
struct FramingCounts {
    std::uint64_t EmptyFrames = 0;    // FENDs with no content between them
    std::uint64_t CutFrames = 0;      // frames a new connection or the end cut off
    std::uint64_t TooLongFrames = 0;  // frames of 512 content bytes or more
    std::uint64_t DroppedBytes = 0;   // bytes before the first FEND of a connection
    // Bytes the paired framing skipped between a closing FEND and the next
    // FEND, and whether one stretch of them had room for a frame.
    std::uint64_t SkippedBytes = 0;
    bool SkippedRoomForFrame = false;
};

// How a stream's FENDs are paired into frames.
enum class Framing {
    Paired,  // a FEND that closes a frame never opens the next (logs as stored)
    Resync,  // every FEND ends one frame and opens the next (a live link)
};

class ResyncFramer {
public:
    enum class Event {
        None,     // all bytes consumed, no frame ended
        Frame,    // a frame ended: Content() holds it
        TooLong,  // a frame too long for the buffer ended and was dropped
    };

    // Receives the wire bytes of too-long frames, from the opening FEND
    // through the closing one, in pieces as they arrive.
    using RejectSink = void (*)(void* context, std::span<const std::uint8_t> bytes);
    void SetRejectSink(RejectSink sink, void* context)
    {
        rejectSink_ = sink;
        rejectContext_ = context;
    }

    // Consumes bytes until a frame ends or the bytes run out; `consumed`
    // tells how many were used (through the FEND that ended the frame).
    Event Feed(const std::uint8_t* data, std::size_t size, std::size_t& consumed);
    // A new connection begins (or the stream ends): a frame still open is
    // dropped as cut off, and bytes up to the next FEND are dropped.
    void StartConnection();

    // The content of the last frame, command byte first.
    std::span<const std::uint8_t> Content() const
    {
        return {buffer_.data() + 1, static_cast<std::size_t>(lastLength_)};
    }
    // Positions 1..512 as the last too-long frame filled them.
    const std::uint8_t* Positions() const { return buffer_.data(); }
    // Where the FEND that opened the last frame stands in the stream.
    std::uint64_t FrameOffset() const { return lastOffset_; }
    // Bytes consumed so far.
    std::uint64_t StreamOffset() const { return streamOffset_; }

    const FramingCounts& Counts() const { return counts_; }
    void ResetCounts() { counts_ = {}; }

private:
    void OpenFrame(std::uint64_t fendOffset);
    Event CloseFrame();
    void Store(std::uint8_t byte);
    void KeepRejectByte(std::uint8_t byte);
    void FlushReject();

    std::array<std::uint8_t, kFrameCapacity + 1> buffer_{};
    int length_ = 0;               // content bytes of the open frame
    std::uint64_t wireBytes_ = 0;  // bytes of the open frame after its FEND
    bool synced_ = false;          // a FEND has been seen on this connection
    bool escapePending_ = false;
    bool tooLong_ = false;
    std::uint64_t frameOffset_ = 0;
    int lastLength_ = 0;
    std::uint64_t lastOffset_ = 0;
    std::uint64_t streamOffset_ = 0;
    FramingCounts counts_;
    RejectSink rejectSink_ = nullptr;
    void* rejectContext_ = nullptr;
    std::vector<std::uint8_t> reject_;  // wire bytes of the open frame, while it may be too long
};

// `content` as a KISS frame: FEND, the content with FEND and FESC escaped,
// FEND. The second form fills `frame`, so a caller framing many frames
// reuses one buffer.
std::vector<std::uint8_t> KissFramed(std::span<const std::uint8_t> content);
void KissFrameInto(std::span<const std::uint8_t> content, std::vector<std::uint8_t>& frame);

}  // namespace corvane
