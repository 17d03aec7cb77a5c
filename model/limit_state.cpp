// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/limit_state.h"

namespace corvane {
namespace {

// A missing threshold never fires; the test is strict, so a value equal to a threshold stays
// inside it.
bool Below(const std::optional<double>& threshold, double value)
{
    return threshold && value < *threshold;
}

bool Above(const std::optional<double>& threshold, double value)
{
    return threshold && value > *threshold;
}

}  // namespace

std::optional<LimitState> StateOf(const std::optional<Limits>& limits, double value)
{
    if (!limits) {
        return std::nullopt;
    }
    // Red before yellow on each side: with RedLow 5 and YellowLow 7, a value of 4 gives RedLow and
    // 6 gives YellowLow.
    if (Below(limits->RedLow, value)) {
        return LimitState::RedLow;
    }
    if (Below(limits->YellowLow, value)) {
        return LimitState::YellowLow;
    }
    if (Above(limits->RedHigh, value)) {
        return LimitState::RedHigh;
    }
    if (Above(limits->YellowHigh, value)) {
        return LimitState::YellowHigh;
    }
    return LimitState::Green;
}

std::optional<LimitState> LimitPersistence::Take(LimitState state, int persistence)
{
    if (state == current_) {
        count_ = 0;
        return std::nullopt;
    }
    // Only a repeat of the pending state extends the run; any other non-current state restarts it
    // at 1.
    if (count_ > 0 && state == pending_) {
        ++count_;
    } else {
        pending_ = state;
        count_ = 1;
    }
    // With persistence 3 from green, the third RedHigh in a row makes it current and returns
    // Green; a persistence of 1 or less changes at once.
    if (count_ < persistence) {
        return std::nullopt;
    }
    const LimitState left = current_;
    current_ = state;
    count_ = 0;
    return left;
}

}  // namespace corvane
