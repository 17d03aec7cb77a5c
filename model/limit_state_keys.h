// SPDX-License-Identifier: GPL-3.0-or-later
// The keys the machine-read outputs give limit states ("green",
// "yellow_low", "red_high" ...): the JSON reports and the environment of
// an alarm program and the archive speak the same words.
#pragma once

#include <optional>
#include <string_view>

#include "model/limit_state.h"

namespace corvane {

std::string_view LimitStateKey(LimitState state);
// The state a key names; nullopt for none.
std::optional<LimitState> LimitStateFromKey(std::string_view key);

}  // namespace corvane
