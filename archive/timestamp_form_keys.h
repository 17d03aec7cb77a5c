// SPDX-License-Identifier: GPL-3.0-or-later
// The words the archive keeps a timestamp's form in, and back.
#pragma once

#include <optional>
#include <string_view>

#include "model/telemetry_store.h"

namespace corvane {

std::string_view FormKey(TimestampForm form);
std::optional<TimestampForm> FormFromKey(std::string_view key);

}  // namespace corvane
