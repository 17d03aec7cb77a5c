// SPDX-License-Identifier: GPL-3.0-or-later
// The telemetry store: the one set of tables a decode run fills and every
// other part of Corvane reads (records, samples, counters, output paths).
// Tables are fixed-size and allocated once; numbering follows the operator's
// view: records and samples count from 1, channels from 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/channel_table.h"

namespace corvane {

// The counters are 16-bit signed, so no table can hold more entries than this.
inline constexpr int kTableCapacity = 32767;

// A piece of text in the store's timestamp pool; length 0 is the empty text.
struct TextRef {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// What produced a record's hex line, with the payload bytes it shows.
enum class HexLineKind : std::uint8_t { None, Data, Status };

struct FrameRecord {
    std::array<double, kChannelCount> Value{};
    std::int32_t Edac = 0;
    std::int16_t Status1 = -1;  // -1: no status byte (the text is empty)
    std::int16_t Status2 = -1;
    HexLineKind HexKind = HexLineKind::None;
    std::array<std::uint8_t, 4> HexBytes{};
    TextRef Timestamp;
};

struct TelemetryStore {
    TelemetryStore();

    std::string LogPath;
    std::string TlmPath;
    std::string InfoPath;
    std::string SettingsPath;

    std::vector<FrameRecord> Records;                            // [0] unused
    std::array<ChannelInfo, kChannelCount> Channels;             // channel table
    std::array<std::vector<double>, kChannelCount> SampleTable;  // [c][0] unused
    // The timestamp of the n-th sample of whichever channel stored one last;
    // the TLM rows and the batch report pair samples by this shared rule.
    std::vector<TextRef> SampleTimestamp;  // [0] unused
    // Each channel's own n-th sample's timestamp, for a true time axis.
    std::array<std::vector<TextRef>, kChannelCount> ChannelSampleTimestamp;  // [c][0] unused
    std::array<std::int16_t, kChannelCount> SampleCount{};
    std::array<double, kChannelCount> ChannelAverage{};
    std::int16_t MinSampleCount = 0;
    std::int16_t RecordCount = 0;
    std::int16_t StatusFrameCount = 0;
    std::int16_t TimeFrameCount = 0;

    // Texts of the timestamp frames of the current run, referred to by TextRef.
    std::string TimestampPool;

    std::string_view Text(TextRef ref) const;
    TextRef AddTimestampText(std::string_view text);

    // Empties the records and the timestamp pool and zeroes the run counters.
    void ResetRun();
};

// The texts a record shows, built on demand from its compact fields.
std::string StatusText(std::int16_t status);
// Two uppercase hexadecimal digits.
std::string Hex2(std::uint8_t b);
std::string HexLineText(const FrameRecord& record);

}  // namespace corvane
