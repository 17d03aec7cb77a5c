// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/telemetry_store.h"

#include <algorithm>

namespace corvane {

// Each per-number table gets kTableCapacity + 1 slots because index 0 is unused, so numbers
// 1..32767 fit; Timestamps starts with the none entry at index 0.
TelemetryStore::TelemetryStore()
    : Records(kTableCapacity + 1),
      Definition(BuiltInDefinition()),
      Channels(DefaultChannelTable()),
      SampleTimestamp(kTableCapacity + 1),
      Timestamps(1)
{
    for (auto& samples : SampleTable) {
        samples.assign(kTableCapacity + 1, 0.0);
    }
    for (auto& timestamps : ChannelSampleTimestamp) {
        timestamps.assign(kTableCapacity + 1, TimestampRef{});
    }
    for (auto& records : SampleRecord) {
        records.assign(kTableCapacity + 1, 0);
    }
    for (auto& raws : SampleRaw) {
        raws.assign(kTableCapacity + 1, 0);
    }
    for (auto& states : SampleLimit) {
        states.assign(kTableCapacity + 1, std::nullopt);
    }
    EdacLimit.assign(kTableCapacity + 1, std::nullopt);
    StatusRecord.assign(kTableCapacity + 1, 0);
}

// Sample timestamps past the current counts may still refer to a timestamp
// of an earlier run; they read as none rather than outside the table.
std::string_view TelemetryStore::Text(TimestampRef ref) const
{
    if (ref.Index >= Timestamps.size()) {
        return {};
    }
    const TextRef text = Timestamps[ref.Index].Text;
    // Offset and length were recorded by AddTimestamp against the pool as it stood.
    return std::string_view(TimestampPool).substr(text.offset, text.length);
}

std::optional<std::int64_t> TelemetryStore::InstantOf(TimestampRef ref) const
{
    return ref.Index < Timestamps.size() ? Timestamps[ref.Index].InstantMs : std::nullopt;
}

TimestampRef TelemetryStore::AddTimestamp(std::string_view text, TimestampForm form,
                                          std::optional<std::int64_t> instantMs)
{
    // The offset is the pool's size before the append: with "abc" in the pool, adding "12:00"
    // records offset 3, length 5.
    Timestamps.push_back({{static_cast<std::uint32_t>(TimestampPool.size()),
                           static_cast<std::uint32_t>(text.size())},
                          form,
                          instantMs});
    TimestampPool.append(text);
    // After a reset the first timestamp added gets index 1.
    return {static_cast<std::uint32_t>(Timestamps.size() - 1)};
}

void TelemetryStore::ResetRun()
{
    // Records past the count were never written since the last reset.
    std::fill(Records.begin(), Records.begin() + RecordCount + 1, FrameRecord{});
    // The sample tables keep their old values; only the counts are zeroed, and the counts bound
    // what is read.
    SampleCount.fill(0);
    RecordCount = 0;
    TimeFrameCount = 0;
    StatusFrameCount = 0;
    // Keeps only entry 0, the none timestamp; older references now fall past the end and read as
    // empty.
    Timestamps.resize(1);
    TimestampPool.clear();
    LimitEvents.clear();
}

namespace {

constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
// Room for the longer hex line, "FF 80              [data frame channel #255]".
constexpr std::size_t kHexLineCapacity = 48;

void AppendHex2(std::string& text, std::uint8_t b)
{
    // High nibble first: 0x3C gives "3C".
    text += kUpperHexDigits[b >> 4];
    text += kUpperHexDigits[b & 0x0F];
}

}  // namespace

std::string Hex2(std::uint8_t b) { return {kUpperHexDigits[b >> 4], kUpperHexDigits[b & 0x0F]}; }

std::string StatusText(std::int16_t status)
{
    // -1, no status byte, gives the empty text; 0 gives "0".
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
            // The channel byte appears in hex and again in decimal: bytes 0x05 0x80 give "05 80",
            // padding, then "[data frame channel #5]".
            text.append("              [data frame channel #").append(std::to_string(b[0])) += ']';
            break;
        case HexLineKind::Status:
            text.reserve(kHexLineCapacity);
            // All four payload bytes, space-separated, as "01 02 03 04" before the tag.
            for (std::size_t i = 0; i < b.size(); ++i) {
                if (i > 0) {
                    text += ' ';
                }
                AppendHex2(text, b[i]);
            }
            text += "      [status frame]";
            break;
        // A record with no hex line gives the empty text.
        case HexLineKind::None: break;
    }
    return text;
}

}  // namespace corvane
