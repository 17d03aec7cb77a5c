// SPDX-License-Identifier: GPL-3.0-or-later
// A pass as the archive gives it back: all that its decode left in the
// store, table by table, so the decoder can fill a store with it and every
// view shows the pass as if its log had been decoded. Texts are
// Windows-1252, as the store keeps them; numbering follows the store's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/channel_table.h"
#include "model/limit_state.h"
#include "model/spacecraft_definition.h"
#include "model/telemetry_store.h"

namespace corvane {

struct ArchivedTimestamp {
    std::string Text;
    TimestampForm Form = TimestampForm::None;
    std::optional<std::int64_t> InstantMs;

    bool operator==(const ArchivedTimestamp&) const = default;
};

struct ArchivedSample {
    int Record = 0;
    std::uint32_t Timestamp = 0;  // the store's timestamp number, 0 for none
    std::uint8_t Raw = 0;
    double Value = 0;
    std::optional<LimitState> State;

    bool operator==(const ArchivedSample&) const = default;
};

struct ArchivedStatus {
    int Record = 0;
    std::uint32_t Timestamp = 0;
    std::int32_t Edac = 0;
    std::int16_t Status1 = -1;
    std::int16_t Status2 = -1;
    std::array<std::uint8_t, 4> Payload{};
    std::optional<LimitState> State;

    bool operator==(const ArchivedStatus&) const = default;
};

struct ArchivedPass {
    std::int64_t Id = 0;
    std::string LogPath;  // as the file system names it
    std::string Sha256;
    std::string Station;  // UTF-8
    bool Complete = true;
    std::uint64_t SkippedBytes = 0;
    bool SkippedRoomForFrame = false;
    int RecordCount = 0;
    int TimeFrameCount = 0;
    SpacecraftDefinition Definition;
    std::array<ChannelInfo, kChannelCount> Channels;
    std::vector<ArchivedTimestamp> Timestamps;                       // the store's 1, 2, ...
    std::array<std::vector<ArchivedSample>, kChannelCount> Samples;  // samples 1, 2, ...
    std::vector<ArchivedStatus> StatusFrames;                        // status frames 1, 2, ...
    std::vector<LimitEvent> LimitEvents;

    bool operator==(const ArchivedPass&) const = default;
};

}  // namespace corvane
