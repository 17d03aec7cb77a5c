// SPDX-License-Identifier: GPL-3.0-or-later
// Telemetry gone quiet during a live session: a channel that has had a
// sample and then none for the time asked for is stale from then until
// its next sample. Times are Unix milliseconds, UTC.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/channel_table.h"

namespace corvane {

// How long a channel may go without a sample before it is stale.
inline constexpr double kDefaultStaleAfterSeconds = 300;

struct StaleChannel {
    int Channel = 0;
    std::int64_t SinceMs = 0;  // when its last sample arrived
};

class StaleChannels {
public:
    explicit StaleChannels(std::int64_t afterMs) : afterMs_(afterMs) {}

    // A sample of `channel` arrived at `atMs`: the channel is fresh again.
    void Sampled(int channel, std::int64_t atMs);
    // The channels that have become stale by `nowMs` since the last call,
    // each once until a new sample makes it fresh.
    std::vector<StaleChannel> BecameStale(std::int64_t nowMs);
    bool IsStale(int channel) const { return stale_[static_cast<std::size_t>(channel)]; }

private:
    std::int64_t afterMs_;
    std::array<std::optional<std::int64_t>, kChannelCount> lastSampleMs_{};
    std::array<bool, kChannelCount> stale_{};
};

}  // namespace corvane
