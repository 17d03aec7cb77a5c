// SPDX-License-Identifier: GPL-3.0-or-later
// The pass archive's rows as the command line gives them: one JSON object
// each, its keys in their order, instants in ISO 8601 UTC with
// milliseconds, limit states by their keys, null for what a row lacks.
#pragma once

#include <nlohmann/json.hpp>

#include "archive/pass_archive.h"

namespace corvane {

nlohmann::ordered_json PassObject(const PassRow& row);
nlohmann::ordered_json SampleObject(const SampleRow& row);
nlohmann::ordered_json TrendObject(const TrendRow& row);
nlohmann::ordered_json EventObject(const EventRow& row);

}  // namespace corvane
