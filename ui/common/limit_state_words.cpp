// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/limit_state_words.h"

namespace corvane {
namespace {

constexpr QRgb kGreen = 0x00B000;
constexpr QRgb kYellow = 0xE0C000;
constexpr QRgb kRed = 0xE00000;

}  // namespace

QString LimitStateWords(LimitState state)
{
    switch (state) {
        case LimitState::Green: return "within limits";
        case LimitState::YellowLow: return "below the yellow limit";
        case LimitState::YellowHigh: return "above the yellow limit";
        case LimitState::RedLow: return "below the red limit";
        case LimitState::RedHigh: return "above the red limit";
    }
    return {};
}

QRgb LimitStateColour(LimitState state)
{
    switch (state) {
        case LimitState::Green: return kGreen;
        case LimitState::YellowLow:
        case LimitState::YellowHigh: return kYellow;
        case LimitState::RedLow:
        case LimitState::RedHigh: return kRed;
    }
    return kGreen;
}

bool IsRed(LimitState state) { return state == LimitState::RedLow || state == LimitState::RedHigh; }

}  // namespace corvane
