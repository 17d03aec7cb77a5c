// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/telemetry_store.h"

#include <algorithm>

namespace corvane {

TelemetryStore::TelemetryStore()
    : Records(kTableCapacity + 1),
      Channels(DefaultChannelTable()),
      SampleTimestamp(kTableCapacity + 1)
{
    for (auto& samples : SampleTable) {
        samples.assign(kTableCapacity + 1, 0.0);
    }
    for (auto& timestamps : ChannelSampleTimestamp) {
        timestamps.assign(kTableCapacity + 1, TextRef{});
    }
}

std::string_view TelemetryStore::Text(TextRef ref) const
{
    // Sample timestamps past the current counts may still refer to the pool
    // of an earlier run; they read as empty rather than outside the pool.
    const std::string_view pool = TimestampPool;
    return ref.offset > pool.size() ? std::string_view() : pool.substr(ref.offset, ref.length);
}

TextRef TelemetryStore::AddTimestampText(std::string_view text)
{
    const TextRef ref{static_cast<std::uint32_t>(TimestampPool.size()),
                      static_cast<std::uint32_t>(text.size())};
    TimestampPool.append(text);
    return ref;
}

void TelemetryStore::ResetRun()
{
    // Records past the count were never written since the last reset.
    std::fill(Records.begin(), Records.begin() + RecordCount + 1, FrameRecord{});
    SampleCount.fill(0);
    RecordCount = 0;
    TimeFrameCount = 0;
    StatusFrameCount = 0;
    TimestampPool.clear();
}

std::string Hex2(std::uint8_t b)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[b >> 4], kDigits[b & 0x0F]};
}

std::string StatusText(std::int16_t status)
{
    return status < 0 ? std::string() : std::to_string(status);
}

std::string HexLineText(const FrameRecord& record)
{
    const auto& b = record.HexBytes;
    switch (record.HexKind) {
        case HexLineKind::Data:
            return Hex2(b[0]) + " " + Hex2(b[1]) + "              [data frame channel #" +
                   std::to_string(b[0]) + "]";
        case HexLineKind::Status:
            return Hex2(b[0]) + " " + Hex2(b[1]) + " " + Hex2(b[2]) + " " + Hex2(b[3]) +
                   "      [status frame]";
        case HexLineKind::None: break;
    }
    return {};
}

}  // namespace corvane
