// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/limit_state_keys.h"

namespace corvane {

std::string_view LimitStateKey(LimitState state)
{
    switch (state) {
        case LimitState::Green: return "green";
        case LimitState::YellowLow: return "yellow_low";
        case LimitState::YellowHigh: return "yellow_high";
        case LimitState::RedLow: return "red_low";
        case LimitState::RedHigh: return "red_high";
    }
    // Reached only by a value outside the five enumerators.
    return {};
}

std::optional<LimitState> LimitStateFromKey(std::string_view key)
{
    // Searches through LimitStateKey itself, so the two mappings cannot disagree; matching is
    // exact and case-sensitive, so "Green" gives nullopt.
    for (const LimitState state : {LimitState::Green, LimitState::YellowLow, LimitState::YellowHigh,
                                   LimitState::RedLow, LimitState::RedHigh}) {
        if (LimitStateKey(state) == key) {
            return state;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
