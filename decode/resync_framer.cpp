// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/resync_framer.h"

namespace corvane {
namespace {

// The longest content a frame may have: its closing FEND takes the next
// position of 512.
constexpr int kLongestContent = kFrameCapacity - 1;
// Wire bytes of a too-long frame are handed on in pieces of about this size.
constexpr std::size_t kRejectPiece = 4096;

}  // namespace

void ResyncFramer::OpenFrame(std::uint64_t fendOffset)
{
    synced_ = true;
    escapePending_ = false;
    tooLong_ = false;
    length_ = 0;
    wireBytes_ = 0;
    frameOffset_ = fendOffset;
    // The reject bytes start with the opening FEND, and they are collected only while a sink is
    // set.
    if (rejectSink_ != nullptr) {
        reject_.assign(1, FEND);
    }
}

ResyncFramer::Event ResyncFramer::CloseFrame()
{
    // A too-long frame sends its last piece with the closing FEND. lastLength_ is left unchanged,
    // so Content() does not describe this frame; its first 512 positions are read through
    // Positions().
    if (tooLong_) {
        ++counts_.TooLongFrames;
        KeepRejectByte(FEND);
        FlushReject();
        lastOffset_ = frameOffset_;
        return Event::TooLong;
    }
    // A FEND right after a FEND, or after a lone FESC, gives no content, so it is counted and no
    // event is raised.
    if (length_ == 0) {
        ++counts_.EmptyFrames;
        return Event::None;
    }
    lastLength_ = length_;
    lastOffset_ = frameOffset_;
    return Event::Frame;
}

void ResyncFramer::Store(std::uint8_t byte)
{
    // length_ stops at 512, so positions 1..512 hold the start of an over-long frame and nothing
    // is written past the buffer.
    if (length_ == kFrameCapacity) {
        return;  // the buffer keeps the first 512 bytes of a too-long frame
    }
    buffer_[static_cast<std::size_t>(++length_)] = byte;
    // The 512th content byte marks the frame too long. The wire bytes kept so far, including this
    // byte, are flushed at once, and later bytes go out in pieces.
    if (length_ > kLongestContent && !tooLong_) {
        tooLong_ = true;
        FlushReject();
    }
}

void ResyncFramer::KeepRejectByte(std::uint8_t byte)
{
    if (rejectSink_ == nullptr) {
        return;
    }
    reject_.push_back(byte);
    // Until a frame is known to be too long its bytes are only held. A frame that closes in time
    // clears them when the next frame opens.
    if (tooLong_ && reject_.size() >= kRejectPiece) {
        FlushReject();
    }
}

void ResyncFramer::FlushReject()
{
    if (rejectSink_ != nullptr && !reject_.empty()) {
        rejectSink_(rejectContext_, reject_);
    }
    reject_.clear();
}

ResyncFramer::Event ResyncFramer::Feed(const std::uint8_t* data, std::size_t size,
                                       std::size_t& consumed)
{
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        // Every FEND closes the open frame and opens the next one at the same offset. When a frame
        // ends, consumed counts through that FEND. Content() must be read before feeding again,
        // because the next stored byte overwrites position 1.
        if (b == FEND) {
            const std::uint64_t fendOffset = streamOffset_ + i;
            const Event event = synced_ ? CloseFrame() : Event::None;
            OpenFrame(fendOffset);
            if (event != Event::None) {
                consumed = i + 1;
                streamOffset_ += consumed;
                return event;
            }
            continue;
        }
        if (!synced_) {
            ++counts_.DroppedBytes;
            continue;
        }
        ++wireBytes_;
        KeepRejectByte(b);
        // The byte after a FESC is checked before any FESC test. For example, C0 01 DB DC 02 C0
        // gives the content 01 C0 02, and DB DB stores DB as it is.
        if (escapePending_) {
            escapePending_ = false;
            Store(b == TFEND ? FEND : b == TFESC ? FESC : b);
        } else if (b == FESC) {
            escapePending_ = true;
        } else {
            Store(b);
        }
    }
    consumed = size;
    streamOffset_ += size;
    return Event::None;
}

void ResyncFramer::StartConnection()
{
    // A frame whose opening FEND had no bytes after it is not counted as cut off.
    if (synced_ && wireBytes_ > 0) {
        if (tooLong_) {
            ++counts_.TooLongFrames;
            FlushReject();
        } else {
            ++counts_.CutFrames;
        }
    }
    reject_.clear();
    synced_ = false;
    escapePending_ = false;
    tooLong_ = false;
    length_ = 0;
    wireBytes_ = 0;
}

std::vector<std::uint8_t> KissFramed(std::span<const std::uint8_t> content)
{
    std::vector<std::uint8_t> frame;
    KissFrameInto(content, frame);
    return frame;
}

void KissFrameInto(std::span<const std::uint8_t> content, std::vector<std::uint8_t>& frame)
{
    frame.clear();
    // The reservation is only a guess at the room needed: 16 content bytes reserve 20. If there
    // are more escapes, the vector grows.
    frame.reserve(content.size() + content.size() / 8 + 2);
    frame.push_back(FEND);
    for (const std::uint8_t b : content) {
        if (b == FEND) {
            frame.insert(frame.end(), {FESC, TFEND});
        } else if (b == FESC) {
            frame.insert(frame.end(), {FESC, TFESC});
        } else {
            frame.push_back(b);
        }
    }
    frame.push_back(FEND);
}

}  // namespace corvane
