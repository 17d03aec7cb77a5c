// SPDX-License-Identifier: GPL-3.0-or-later
// The readings an operator holds in view at a record: each channel's latest
// sample and the latest status frame at or before it, with the record each
// came from and how long before the record it was taken, where both times
// are known.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "model/channel_table.h"

namespace corvane {

struct TelemetryStore;

struct HeldReading {
    int Record = 0;                     // where the reading came from
    std::optional<std::int64_t> AgeMs;  // before the record asked about
};

struct HeldSample : HeldReading {
    double Value = 0;
};

struct HeldStatus : HeldReading {
    int Edac = 0;
    int Status1 = 0;
    int Status2 = 0;
};

struct HeldReadings {
    std::array<std::optional<HeldSample>, kChannelCount> Samples;  // nothing: not seen yet
    std::optional<HeldStatus> Status;
};

// The readings held at record `record` (1 to the store's record count).
HeldReadings HeldReadingsAt(const TelemetryStore& store, int record);

}  // namespace corvane
