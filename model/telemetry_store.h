// SPDX-License-Identifier: GPL-3.0-or-later
// The telemetry store: the one set of tables a decode run fills and every
// other part of Corvane reads (records, samples, timestamps, counters). Only
// the decoder writes it; every other part gets it as const.
// Tables are fixed-size and allocated once; numbering follows the operator's
// view: records and samples count from 1, channels from 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/channel_table.h"
#include "model/limit_state.h"
#include "model/spacecraft_definition.h"

namespace corvane {

// The counters are 16-bit signed, so no table can hold more entries than this.
inline constexpr int kTableCapacity = 32767;

// A piece of text in the store's timestamp pool; length 0 is the empty text.
struct TextRef {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// The forms a timestamp frame gives its time in, in the order they are tried.
enum class TimestampForm : std::uint8_t {
    None,      // no time: the current timestamp becomes empty
    Binary,    // eight bytes after the command byte: milliseconds since 1970
    AfterPid,  // the text after the first 0xF0 past the command byte
    Dated,     // a text that starts with a date right after the command byte
};

// A timestamp as the decoder stored it: the text every view shows, the form
// it came in and, when it names one, its instant (milliseconds since
// 1970-01-01 00:00:00 UTC), read once when it was stored.
struct Timestamp {
    TextRef Text;
    TimestampForm Form = TimestampForm::None;
    std::optional<std::int64_t> InstantMs;
};

// One of the store's timestamps; the first (0) is none, with an empty text.
struct TimestampRef {
    std::uint32_t Index = 0;
    friend bool operator==(TimestampRef, TimestampRef) = default;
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
    TimestampRef Timestamp;
};

// Where the EDAC count's limit states and events stand among the channels'.
inline constexpr int kEdacLimitIndex = kChannelCount;

// The current state of a channel (or the EDAC count) changed: the value
// that completed the change, and its sample number (for EDAC the status
// frame's).
struct LimitEvent {
    int Channel = 0;  // 0..6, or kEdacLimitIndex
    int Sample = 0;
    TimestampRef Timestamp;
    double Value = 0;
    LimitState State = LimitState::Green;
    LimitState Previous = LimitState::Green;

    bool operator==(const LimitEvent&) const = default;
};

struct TelemetryStore {
    TelemetryStore();

    std::vector<FrameRecord> Records;  // [0] unused
    // The definition the run decodes by, and its channels' names and units.
    SpacecraftDefinition Definition;
    std::array<ChannelInfo, kChannelCount> Channels;             // channel table
    std::array<std::vector<double>, kChannelCount> SampleTable;  // [c][0] unused
    // The timestamp of the n-th sample of whichever channel stored one last;
    // the TLM rows and the batch report pair samples by this shared rule.
    std::vector<TimestampRef> SampleTimestamp;  // [0] unused
    // Each channel's own n-th sample's timestamp, for a true time axis.
    std::array<std::vector<TimestampRef>, kChannelCount> ChannelSampleTimestamp;  // [c][0] unused
    // Each sample's record and the raw byte its value was calibrated from
    // ([c][n], [c][0] unused): what an archive of the run keeps.
    std::array<std::vector<std::int16_t>, kChannelCount> SampleRecord;
    std::array<std::vector<std::uint8_t>, kChannelCount> SampleRaw;
    std::array<std::int16_t, kChannelCount> SampleCount{};
    // The record of each status frame ([n], [0] unused).
    std::vector<std::int16_t> StatusRecord;
    std::int16_t RecordCount = 0;
    std::int16_t StatusFrameCount = 0;
    std::int16_t TimeFrameCount = 0;
    // Each sample's own limit state ([c][n], [c][0] unused), and each status
    // frame's EDAC count's ([n]); none for a channel without limits.
    std::array<std::vector<std::optional<LimitState>>, kChannelCount> SampleLimit;
    std::vector<std::optional<LimitState>> EdacLimit;
    // The changes of the current states, in frame order.
    std::vector<LimitEvent> LimitEvents;

    // The timestamps of the current run, [0] none, and the pool of their texts.
    std::vector<Timestamp> Timestamps;
    std::string TimestampPool;

    std::string_view Text(TimestampRef ref) const;
    std::optional<std::int64_t> InstantOf(TimestampRef ref) const;
    TimestampRef AddTimestamp(std::string_view text, TimestampForm form,
                              std::optional<std::int64_t> instantMs);

    // Empties the records and the timestamp pool and zeroes the run counters.
    void ResetRun();
};

// The texts a record shows, built on demand from its compact fields.
std::string StatusText(std::int16_t status);
// Two uppercase hexadecimal digits.
std::string Hex2(std::uint8_t b);
std::string HexLineText(const FrameRecord& record);

}  // namespace corvane
