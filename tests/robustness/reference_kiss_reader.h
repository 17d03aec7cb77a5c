// SPDX-License-Identifier: GPL-3.0-or-later
// A deliberately plain model of the KISS reader, one byte at a time and one
// position at a time, used as the oracle for the block-fed KissFrameReader in
// the robustness tests and the fuzz targets. It follows the rules literally:
// FESC reserves a position, an escaped TFEND/TFESC completes the position
// before it, a store beyond 512 (or a terminator at 513) aborts the run, and
// the buffer is never cleared.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::testing {

struct ReferenceFrame {
    std::array<std::uint8_t, 513> Buffer{};  // positions 1..512; [0] unused
    int FramePos = 0;
    bool EndOfFile = false;  // the end of the stream cut the frame off
    bool EscapePending = false;
};

struct ReferenceScan {
    std::vector<ReferenceFrame> Frames;
    bool Aborted = false;
};

inline ReferenceScan ReferenceReadFrames(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint8_t kFend = 0xC0, kFesc = 0xDB, kTfend = 0xDC, kTfesc = 0xDD;
    ReferenceScan scan;
    ReferenceFrame state;
    std::size_t next = 0;
    auto store = [&](int position, std::uint8_t b) {
        if (position > 512) {
            return false;
        }
        state.Buffer[static_cast<std::size_t>(position)] = b;
        return true;
    };
    while (next < size) {
        if (data[next++] != kFend) {
            continue;
        }
        state.FramePos = 0;
        for (;;) {
            const int p = ++state.FramePos;
            if (next == size) {
                if (p > 512) {
                    scan.Aborted = true;
                    return scan;
                }
                state.EndOfFile = true;
                scan.Frames.push_back(state);
                return scan;
            }
            const std::uint8_t b = data[next++];
            bool stored = true;
            if (b == kFesc) {
                state.EscapePending = true;
            } else if ((b == kTfend || b == kTfesc) && state.EscapePending) {
                state.EscapePending = false;
                const std::uint8_t unescaped = b == kTfend ? kFend : kFesc;
                if (p >= 2) {
                    state.FramePos = p - 1;
                    stored = store(p - 1, unescaped);
                } else {
                    stored = store(p, b);  // no position before the first one
                }
            } else {
                stored = store(p, b);
            }
            if (!stored) {
                scan.Aborted = true;
                return scan;
            }
            if (b == kFend) {
                scan.Frames.push_back(state);
                break;
            }
        }
    }
    return scan;
}

}  // namespace corvane::testing
