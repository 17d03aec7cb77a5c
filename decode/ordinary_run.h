// SPDX-License-Identifier: GPL-3.0-or-later
// Copies a run of ordinary bytes into the frame buffer in one go: the
// reader's fast path between the bytes that need its attention (FEND and
// FESC, and TFEND and TFESC while an escape is pending).
//
// Two ways with the same result: WideOrdinaryRun looks at 16 bytes at a time
// with SSE2, which every x86-64 machine has; NoOrdinaryRun copies nothing, so
// the reader takes every byte one at a time (the portable path, and the
// model the wide one is tested against).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane {

// Bytes a wide store may write past the last frame position. The wide copy
// stores whole 16-byte lanes and puts back the old bytes beyond the run, so
// the buffer needs this much room after position 512.
inline constexpr int kOrdinaryRunSlack = 16;

struct NoOrdinaryRun {
    static std::size_t Copy(const std::uint8_t* /*from*/, const std::uint8_t* /*end*/,
                            std::uint8_t* /*to*/, int /*room*/, bool /*escapePending*/)
    {
        return 0;
    }
};

#if defined(__SSE2__)
inline constexpr bool kWideOrdinaryRunAvailable = true;

struct WideOrdinaryRun {
    static constexpr std::size_t kLane = 16;

    // 16 lanes of TFEND (an escape is pending) and 16 of an odd byte (none).
    static constexpr std::array<std::uint8_t, 2 * kLane> kEscapeProbes = [] {
        std::array<std::uint8_t, 2 * kLane> probes{};
        for (std::size_t k = 0; k < kLane; ++k) {
            probes[k] = 0xDC;
            probes[kLane + k] = 0x01;
        }
        return probes;
    }();
    static constexpr std::array<std::uint8_t, 2 * kLane> kLeadingLanes = [] {
        std::array<std::uint8_t, 2 * kLane> lanes{};
        for (std::size_t k = 0; k < kLane; ++k) {
            lanes[k] = 0xFF;
        }
        return lanes;
    }();

    // Copies bytes from `from` to `to` while they are ordinary and fit in
    // `room` positions; returns how many. Stops before a byte that needs the
    // reader, before the run would outgrow `room`, and when fewer than 16
    // bytes are left (the reader takes those one at a time). `to` must have
    // 16 writable bytes, the old ones beyond the run are stored back.
    static std::size_t Copy(const std::uint8_t* from, const std::uint8_t* end, std::uint8_t* to,
                            int room, bool escapePending)
    {
        const __m128i fend = _mm_set1_epi8(static_cast<char>(0xC0));
        const __m128i fesc = _mm_set1_epi8(static_cast<char>(0xDB));
        // TFEND and TFESC differ in the lowest bit only. Without a pending
        // escape the probe is odd, and a byte with its lowest bit cleared
        // never equals it.
        const __m128i lowBitCleared = _mm_set1_epi8(static_cast<char>(0xFE));
        const __m128i escapeProbe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
            escapePending ? kEscapeProbes.data() : kEscapeProbes.data() + kLane));
        std::size_t copied = 0;
        int left = room;
        while (static_cast<std::size_t>(end - from) >= kLane) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const __m128i special =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, fend), _mm_cmpeq_epi8(bytes, fesc)),
                             _mm_cmpeq_epi8(_mm_and_si128(bytes, lowBitCleared), escapeProbe));
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(special));
            if (mask == 0) {
                if (left < static_cast<int>(kLane)) {
                    return copied;
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
                copied += kLane;
                from += kLane;
                to += kLane;
                left -= static_cast<int>(kLane);
                continue;
            }
            const int run = __builtin_ctz(mask);
            if (run > left) {
                return copied;
            }
            // The first `run` lanes: a load from the row of all-ones lanes
            // followed by all-zero ones.
            const __m128i inRun = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(kLeadingLanes.data() + kLane - run));
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(to),
                _mm_or_si128(_mm_and_si128(inRun, bytes), _mm_andnot_si128(inRun, old)));
            return copied + static_cast<std::size_t>(run);
        }
        return copied;
    }
};
#else
inline constexpr bool kWideOrdinaryRunAvailable = false;
using WideOrdinaryRun = NoOrdinaryRun;
#endif

}  // namespace corvane
