// SPDX-License-Identifier: GPL-3.0-or-later
// Timing helpers the window benchmarks share: a clock reading in
// milliseconds and the best time of several rounds of one piece of work.
#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <functional>

namespace corvane::bench {

inline double ElapsedMs(const QElapsedTimer& clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// `prepare` runs before each round and is not timed.
inline double BestOf(int rounds, const std::function<void()>& prepare,
                     const std::function<void()>& work)
{
    double best = 1e12;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, ElapsedMs(clock));
    }
    return best;
}

}  // namespace corvane::bench
