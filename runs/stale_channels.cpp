// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/stale_channels.h"

namespace corvane {

void StaleChannels::Sampled(int channel, std::int64_t atMs)
{
    // The channel is used as an index unchecked, so it must lie in 0..kChannelCount-1.
    const auto c = static_cast<std::size_t>(channel);
    lastSampleMs_[c] = atMs;
    stale_[c] = false;
}

std::vector<StaleChannel> StaleChannels::BecameStale(std::int64_t nowMs)
{
    std::vector<StaleChannel> became;
    for (int c = 0; c < kChannelCount; ++c) {
        const auto k = static_cast<std::size_t>(c);
        // A channel never sampled is never reported. For example, with afterMs 300000 and a last
        // sample at 1000, a call at 301000 reports the channel once.
        if (!stale_[k] && lastSampleMs_[k] && nowMs - *lastSampleMs_[k] >= afterMs_) {
            stale_[k] = true;
            became.push_back({c, *lastSampleMs_[k]});
        }
    }
    return became;
}

}  // namespace corvane
