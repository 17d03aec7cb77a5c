// SPDX-License-Identifier: GPL-3.0-or-later
// Limit states: where one value stands against a channel's (or the EDAC
// count's) red and yellow limits, and the current state of a stream of
// values, which changes only after `persistence` values in a row agree.
#pragma once

#include <cstdint>
#include <optional>

#include "model/spacecraft_definition.h"

namespace corvane {

enum class LimitState : std::uint8_t { Green, YellowLow, YellowHigh, RedLow, RedHigh };

// The state of `value`, the lows first: red_low below red_low, else
// yellow_low below yellow_low, else red_high above red_high, else
// yellow_high above yellow_high, else green. No limits: no state.
std::optional<LimitState> StateOf(const std::optional<Limits>& limits, double value);

// Outside the yellow limits but not the red ones, and outside the red ones.
constexpr bool IsYellow(LimitState state)
{
    return state == LimitState::YellowLow || state == LimitState::YellowHigh;
}
constexpr bool IsRed(LimitState state)
{
    return state == LimitState::RedLow || state == LimitState::RedHigh;
}

// The current state of one channel's values in frame order. It starts
// green; a value of another state becomes pending, and the current state
// takes it once `persistence` values in a row have had it. A value of the
// current state drops what was pending.
class LimitPersistence {
public:
    // The state left when this value completes a change; nothing otherwise.
    std::optional<LimitState> Take(LimitState state, int persistence);
    LimitState Current() const { return current_; }

private:
    LimitState current_ = LimitState::Green;
    LimitState pending_ = LimitState::Green;
    int count_ = 0;
};

}  // namespace corvane
