// SPDX-License-Identifier: GPL-3.0-or-later
// Where a reading stands among the store's records: the record that holds
// a channel's n-th sample or the n-th status frame, and so the record of a
// limit event, for a view that goes from a reading to its record.
#pragma once

#include "model/telemetry_store.h"

namespace corvane {

// The record of sample `sample` (from 1) of channel `channel`; 0 when the
// store holds no such sample.
int RecordOfSample(const TelemetryStore& store, int channel, int sample);
// The record of status frame `statusFrame` (from 1); 0 when there is none.
int RecordOfStatusFrame(const TelemetryStore& store, int statusFrame);
// The record of the reading that completed `event`.
int RecordOfLimitEvent(const TelemetryStore& store, const LimitEvent& event);

}  // namespace corvane
