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

namespace {

constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
// Room for the longer hex line, "FF 80              [data frame channel #255]".
constexpr std::size_t kHexLineCapacity = 48;

void AppendHex2(std::string& text, std::uint8_t b)
{
    text += kUpperHexDigits[b >> 4];
    text += kUpperHexDigits[b & 0x0F];
}

}  // namespace

std::string Hex2(std::uint8_t b) { return {kUpperHexDigits[b >> 4], kUpperHexDigits[b & 0x0F]}; }

std::string StatusText(std::int16_t status)
{
    return status < 0 ? std::string() : std::to_string(status);
}

// Built in one buffer: the JSON output asks for it once per record.
std::string HexLineText(const FrameRecord& record)
{
    const auto& b = record.HexBytes;
    std::string text;
    switch (record.HexKind) {
        case HexLineKind::Data:
            text.reserve(kHexLineCapacity);
            AppendHex2(text, b[0]);
            text += ' ';
            AppendHex2(text, b[1]);
            text.append("              [data frame channel #").append(std::to_string(b[0])) += ']';
            break;
        case HexLineKind::Status:
            text.reserve(kHexLineCapacity);
            for (std::size_t i = 0; i < b.size(); ++i) {
                if (i > 0) {
                    text += ' ';
                }
                AppendHex2(text, b[i]);
            }
            text += "      [status frame]";
            break;
        case HexLineKind::None: break;
    }
    return text;
}

}  // namespace corvane
