// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/held_readings.h"

#include <algorithm>

#include "model/telemetry_store.h"

namespace corvane {
namespace {

// Builds a reading from record `from`; its age is `at` minus that record's own instant, and it
// stays empty when either instant is unknown: asked at 10000 ms, taken at 9200 ms, age 800.
HeldReading ReadingFrom(const TelemetryStore& store, int from, std::optional<std::int64_t> at)
{
    HeldReading reading;
    reading.Record = from;
    const std::optional<std::int64_t> taken =
        store.InstantOf(store.Records[static_cast<std::size_t>(from)].Timestamp);
    if (at && taken) {
        reading.AgeMs = *at - *taken;
    }
    return reading;
}

}  // namespace

HeldReadings HeldReadingsAt(const TelemetryStore& store, int record)
{
    HeldReadings held;
    // A record past the end is read as the last one; records are numbered from 1, so 0 or below
    // finds nothing and leaves every reading empty.
    const int last = std::clamp(record, 0, static_cast<int>(store.RecordCount));
    const std::optional<std::int64_t> at =
        last > 0 ? store.InstantOf(store.Records[static_cast<std::size_t>(last)].Timestamp)
                 : std::nullopt;
    // Counts down as each channel and the status are found, so the search stops early; because the
    // walk runs backwards, the latest record for each reading wins.
    int missing = kChannelCount + 1;  // every channel, and the status
    // Records are searched backwards until every reading is found.
    for (int n = last; n >= 1 && missing > 0; --n) {
        const FrameRecord& r = store.Records[static_cast<std::size_t>(n)];
        if (r.HexKind == HexLineKind::Data) {
            // The first hex byte names the channel; a byte beyond the sample array is skipped and
            // never counts toward `missing`.
            const std::size_t channel = r.HexBytes[0];
            if (channel < held.Samples.size() && !held.Samples[channel]) {
                held.Samples[channel] = HeldSample{ReadingFrom(store, n, at), r.Value[channel]};
                --missing;
            }
        } else if (r.HexKind == HexLineKind::Status && !held.Status) {
            held.Status = HeldStatus{ReadingFrom(store, n, at), r.Edac, r.Status1, r.Status2};
            --missing;
        }
    }
    return held;
}

}  // namespace corvane
