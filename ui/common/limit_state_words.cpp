// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/limit_state_words.h"

#include <algorithm>
#include <array>

namespace corvane {
namespace {

struct StateWords {
    LimitState State;
    const char* Name;
    const char* Phrase;
};

constexpr std::array<StateWords, 5> kStateWords{{
    {LimitState::Green, "green", "within limits"},
    {LimitState::YellowLow, "yellow low", "below the yellow limit"},
    {LimitState::YellowHigh, "yellow high", "above the yellow limit"},
    {LimitState::RedLow, "red low", "below the red limit"},
    {LimitState::RedHigh, "red high", "above the red limit"},
}};

const StateWords& WordsOf(LimitState state)
{
    return *std::find_if(kStateWords.begin(), kStateWords.end(),
                         [state](const StateWords& words) { return words.State == state; });
}

}  // namespace

QString LimitStateName(LimitState state) { return WordsOf(state).Name; }

QString LimitStatePhrase(LimitState state) { return WordsOf(state).Phrase; }

}  // namespace corvane
