// SPDX-License-Identifier: GPL-3.0-or-later
// Fills the store with an archived pass, as its decode left it: the
// records with their values, hex lines and timestamps, every sample and
// status frame, the timestamps, limit states and events, and the counts.
// A pass whose numbers do not fit the store's tables leaves it empty.
#pragma once

#include "model/archived_pass.h"
#include "model/telemetry_store.h"

namespace corvane {

enum class RestoreOutcome {
    Restored,
    DoesNotFit,  // a count beyond the tables, a record or timestamp that is not there
};

RestoreOutcome RestorePass(const ArchivedPass& pass, TelemetryStore& store);

}  // namespace corvane
