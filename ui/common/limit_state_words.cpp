// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/limit_state_words.h"

#include <algorithm>
#include <array>

namespace corvane {
namespace {

// Both yellow states share one colour, and both red states share another, so a mark's colour tells
// how far a value is out, not on which side.
constexpr QRgb kGreen = 0x00B000;
constexpr QRgb kYellow = 0xE0C000;
constexpr QRgb kRed = 0xE00000;

// Name, phrase and colour sit in one row, so the three public lookups always agree for a state.
struct StateWords {
    LimitState State;
    const char* Name;
    const char* Phrase;
    QRgb Colour;
};

// WordsOf searches these rows in order, so every LimitState the public functions are given must
// have a row here.
constexpr std::array<StateWords, 5> kStateWords{{
    {LimitState::Green, "green", "within limits", kGreen},
    {LimitState::YellowLow, "yellow low", "below the yellow limit", kYellow},
    {LimitState::YellowHigh, "yellow high", "above the yellow limit", kYellow},
    {LimitState::RedLow, "red low", "below the red limit", kRed},
    {LimitState::RedHigh, "red high", "above the red limit", kRed},
}};

const StateWords& WordsOf(LimitState state)
{
    return *std::find_if(kStateWords.begin(), kStateWords.end(),
                         [state](const StateWords& words) { return words.State == state; });
}

}  // namespace

// The row's text is turned into a QString each time it is asked for.
QString LimitStateName(LimitState state) { return WordsOf(state).Name; }

QString LimitStatePhrase(LimitState state) { return WordsOf(state).Phrase; }

QRgb LimitStateColour(LimitState state) { return WordsOf(state).Colour; }

}  // namespace corvane
