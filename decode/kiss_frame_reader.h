// KISS deframing as a state machine that is fed bytes: a log file, a live
// TNC connection or a growing log can each be one feeder. It collects one
// frame at a time into a 512-position buffer, undoing the FESC escapes.
//
// The buffer is never cleared, so positions beyond a short frame's end keep
// the bytes of earlier frames; the frame decoder relies on that. The escape
// state survives from one frame to the next and is cleared only by Reset().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {

inline constexpr std::uint8_t FEND = 0xC0;
inline constexpr std::uint8_t FESC = 0xDB;
inline constexpr std::uint8_t TFEND = 0xDC;
inline constexpr std::uint8_t TFESC = 0xDD;

inline constexpr int kFrameCapacity = 512;

class KissFrameReader {
public:
    enum class Event {
        None,        // all bytes consumed, no frame ended
        FrameEnded,  // a frame is complete in the buffer
        Abort,       // a frame needs a position beyond 512: not a KISS log
    };

    // Starts a new stream: outside any frame, no escape pending. The buffer
    // keeps its bytes.
    void Reset();

    // Consumes bytes until a frame ends, the frame overflows, or the bytes
    // run out; `consumed` tells how many were used (all of them on Abort). Bytes outside a frame
    // are skipped until a FEND opens one. After Abort the reader stays
    // aborted until Reset().
    Event Feed(const std::uint8_t* data, std::size_t size, std::size_t& consumed);

    // The stream has ended. A frame still open ends here: its terminator
    // position is counted and nothing is stored there. Returns FrameEnded
    // for such a frame, Abort when that position is beyond 512, else None.
    Event Finish();

    // Position 1..512 of the buffer; position 1 holds the KISS command byte.
    std::uint8_t At(int position) const { return buffer_[static_cast<std::size_t>(position)]; }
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

private:
    bool Store(int position, std::uint8_t byte);
    Event Overflow(int position);

    std::array<std::uint8_t, kFrameCapacity + 1> buffer_{};
    int framePos_ = 0;
    bool escapePending_ = false;
    bool inFrame_ = false;
    bool aborted_ = false;
};

}  // namespace corvane
