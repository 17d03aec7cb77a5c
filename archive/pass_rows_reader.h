// SPDX-License-Identifier: GPL-3.0-or-later
// Reads one pass back out of an archive's tables, whatever database holds
// them, checking that its rows are whole: numbered without gaps and within
// the store's tables. An archive is a file or a server anyone with access
// may have edited.
//
// The database is a Source with one member template,
//     template <typename Parameter, typename Take>
//     void ForEach(std::string_view sql, const Parameter& parameter, Take take);
// that runs `sql` with `parameter` bound to $1 and calls take(row) for each
// row, where row.IsNull(c), Integer(c), Real(c), Text(c) and
// OptionalInteger(c) read column c. Payloads are selected as hex text.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/definition_json.h"
#include "archive/pass_archive.h"
#include "archive/timestamp_form_keys.h"
#include "model/archived_pass.h"
#include "model/cp1252.h"
#include "model/limit_state_keys.h"

namespace corvane::pass_rows {

// The EDAC count's limits are kept in the channels table, and its events in limit_events, under
// this channel number.
inline constexpr int kEdacChannel = kEdacLimitIndex;
// Payloads are therefore read as exactly 8 hex characters.
inline constexpr std::size_t kPayloadBytes = 4;

[[noreturn]] inline void Damaged(std::int64_t pass, const std::string& what)
{
    // Every integrity check ends here, with a Failed error such as "pass 12 is damaged: channel
    // 9".
    throw ArchiveError(ArchiveProblem::Failed,
                       "pass " + std::to_string(pass) + " is damaged: " + what);
}

// A number the store keeps in 16 bits, from a column that might hold
// anything.
template <typename Row>
int TableNumber(const Row& row, int column, std::int64_t pass, const char* what)
{
    const std::int64_t number = row.Integer(column);
    // Both bounds are inclusive, so 0 and kTableCapacity itself are accepted.
    if (number < 0 || number > kTableCapacity) {
        Damaged(pass, std::string(what) + " " + std::to_string(number));
    }
    return static_cast<int>(number);
}

template <typename Row>
std::optional<LimitState> StateColumn(const Row& row, int column, std::int64_t pass)
{
    // NULL means a reading with no judged state and gives nullopt. A non-null text must be a known
    // key, or the pass is damaged.
    if (row.IsNull(column)) {
        return std::nullopt;
    }
    const auto state = LimitStateFromKey(row.Text(column));
    if (!state) {
        Damaged(pass, "limit state \"" + row.Text(column) + "\"");
    }
    return state;
}

template <typename Row>
std::optional<Limits> LimitsColumns(const Row& row, int first)
{
    // The persistence column alone decides whether limits exist. The four bounds that come before
    // it may each be NULL on their own. `first` is the red_low column, and the rest follow in the
    // SELECT's order.
    if (row.IsNull(first + 4)) {
        return std::nullopt;
    }
    const auto optional = [&](int column) {
        return row.IsNull(column) ? std::nullopt : std::optional(row.Real(column));
    };
    Limits limits;
    limits.RedLow = optional(first);
    limits.YellowLow = optional(first + 1);
    limits.YellowHigh = optional(first + 2);
    limits.RedHigh = optional(first + 3);
    limits.Persistence = static_cast<int>(row.Integer(first + 4));
    return limits;
}

inline std::optional<std::uint8_t> HexDigitValue(char c)
{
    // Both cases are accepted, so the database's hex expression may give upper- or lower-case
    // digits.
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint8_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint8_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint8_t>(c - 'A' + 10);
    }
    return std::nullopt;
}

// The four payload bytes from their hex text; nullopt for any other text.
inline std::optional<std::array<std::uint8_t, kPayloadBytes>> PayloadFromHex(std::string_view hex)
{
    std::array<std::uint8_t, kPayloadBytes> bytes{};
    // For example, "0A1bFF00" gives {0x0A, 0x1B, 0xFF, 0x00}. Any length other than 8 gives
    // nullopt.
    if (hex.size() != 2 * kPayloadBytes) {
        return std::nullopt;
    }
    for (std::size_t k = 0; k < kPayloadBytes; ++k) {
        const auto high = HexDigitValue(hex[2 * k]);
        const auto low = HexDigitValue(hex[2 * k + 1]);
        if (!high || !low) {
            return std::nullopt;
        }
        bytes[k] = static_cast<std::uint8_t>(*high << 4 | *low);
    }
    return bytes;
}

// The definition's name and digest as the pass's row gives them. The digest is the key into the
// definitions table.
struct DefinitionRef {
    std::string Name;
    std::string Sha256;
};

template <typename Source>
std::optional<DefinitionRef> ReadPassRow(Source& db, std::int64_t id, ArchivedPass& pass)
{
    // Stays nullopt unless the query returns a row, and that is how a missing pass is reported to
    // ReadArchivedPass.
    std::optional<DefinitionRef> definition;
    db.ForEach("SELECT log, sha256, station, complete, skipped_bytes, skipped_room_for_frame, "
               "record_count, time_frame_count, definition, definition_sha256 FROM passes "
               "WHERE id = $1",
               id, [&](const auto& row) {
                   // pass.Id is set only here. Every later read selects by it, so ReadPassRow must
                   // come first.
                   pass.Id = id;
                   pass.LogPath = row.Text(0);
                   pass.Sha256 = row.Text(1);
                   pass.Station = row.Text(2);
                   pass.Complete = row.Integer(3) != 0;
                   // A negative count is clamped to 0 so it does not wrap to a huge unsigned
                   // value.
                   pass.SkippedBytes =
                       static_cast<std::uint64_t>(std::max<std::int64_t>(row.Integer(4), 0));
                   pass.SkippedRoomForFrame = row.Integer(5) != 0;
                   pass.RecordCount = TableNumber(row, 6, id, "record count");
                   pass.TimeFrameCount = TableNumber(row, 7, id, "time frame count");
                   definition = DefinitionRef{row.Text(8), row.Text(9)};
               });
    return definition;
}

// The channels' names, units and limits as the pass's rows give them; the
// definition of an older pass is made of them.
template <typename Source>
void ReadChannels(Source& db, ArchivedPass& pass, SpacecraftDefinition& fromRows)
{
    // There is no ORDER BY: each row fills its own channel's slot. A channel with no row keeps
    // what the caller's fromRows and a default ArchivedPass give it.
    db.ForEach("SELECT channel, name, unit, red_low, yellow_low, yellow_high, red_high, "
               "persistence FROM channels WHERE pass = $1",
               pass.Id, [&](const auto& row) {
                   const std::int64_t channel = row.Integer(0);
                   // The EDAC row is handled before the range test, and its limits go to the
                   // definition only.
                   if (channel == kEdacChannel) {
                       fromRows.EdacLimit = LimitsColumns(row, 3);
                       return;
                   }
                   if (channel < 0 || channel >= kChannelCount) {
                       Damaged(pass.Id, "channel " + std::to_string(channel));
                   }
                   const auto c = static_cast<std::size_t>(channel);
                   // Texts are stored as UTF-8, while the pass and the definition hold
                   // Windows-1252.
                   pass.Channels[c] = {Utf8ToCp1252(row.Text(1)), Utf8ToCp1252(row.Text(2))};
                   fromRows.Channels[c].Name = pass.Channels[c].Name;
                   fromRows.Channels[c].Unit = pass.Channels[c].Unit;
                   fromRows.Channels[c].Limit = LimitsColumns(row, 3);
               });
}

template <typename Source>
SpacecraftDefinition ReadDefinition(Source& db, const ArchivedPass& pass,
                                    SpacecraftDefinition fromRows, const std::string& sha256)
{
    std::optional<std::string> content;
    db.ForEach("SELECT content FROM definitions WHERE sha256 = $1", sha256,
               [&](const auto& row) { content = row.Text(0); });
    if (!content) {
        // A pass stored before the archive kept definitions has no content row. It gets the
        // definition built from its own rows: built-in lamps and calibrations with its names,
        // units and limits.
        return fromRows;
    }
    auto definition = DefinitionFromJson(*content);
    if (!definition) {
        // A content row that exists but cannot be parsed is damage, not a reason to fall back.
        Damaged(pass.Id, "its definition cannot be read");
    }
    return *definition;
}

template <typename Source>
void ReadTimestamps(Source& db, ArchivedPass& pass)
{
    db.ForEach(
        "SELECT number, text, form, utc_ms FROM timestamps WHERE pass = $1 ORDER BY number",
        pass.Id, [&](const auto& row) {
            // Timestamps are ordered by number, and each must be one more than the count so far,
            // starting at 1. Rows 1, 2, 4 fail on the third row as "timestamp 4". Testing the size
            // before the push keeps the count within kTableCapacity.
            if (row.Integer(0) != static_cast<std::int64_t>(pass.Timestamps.size()) + 1 ||
                pass.Timestamps.size() >= static_cast<std::size_t>(kTableCapacity)) {
                Damaged(pass.Id, "timestamp " + std::to_string(row.Integer(0)));
            }
            const auto form = FormFromKey(row.Text(2));
            if (!form) {
                Damaged(pass.Id, "timestamp form \"" + row.Text(2) + "\"");
            }
            // utc_ms is NULL for a timestamp with no known instant.
            pass.Timestamps.push_back({Utf8ToCp1252(row.Text(1)), *form, row.OptionalInteger(3)});
        });
}

template <typename Source>
void ReadSamples(Source& db, ArchivedPass& pass)
{
    db.ForEach("SELECT channel, sample, record, timestamp, raw, value, state FROM samples "
               "WHERE pass = $1 ORDER BY channel, sample",
               pass.Id, [&](const auto& row) {
                   const std::int64_t channel = row.Integer(0);
                   if (channel < 0 || channel >= kChannelCount) {
                       Damaged(pass.Id, "sample of channel " + std::to_string(channel));
                   }
                   auto& samples = pass.Samples[static_cast<std::size_t>(channel)];
                   // ORDER BY channel, sample puts each channel's rows together and rising. Within
                   // a channel, samples must number 1, 2, 3 and so on without gaps or repeats.
                   if (row.Integer(1) != static_cast<std::int64_t>(samples.size()) + 1) {
                       Damaged(pass.Id, "sample " + std::to_string(row.Integer(1)) +
                                            " of channel " + std::to_string(channel));
                   }
                   ArchivedSample sample;
                   sample.Record = TableNumber(row, 2, pass.Id, "record");
                   sample.Timestamp =
                       static_cast<std::uint32_t>(TableNumber(row, 3, pass.Id, "timestamp"));
                   sample.Raw = static_cast<std::uint8_t>(row.Integer(4));
                   sample.Value = row.Real(5);
                   sample.State = StateColumn(row, 6, pass.Id);
                   samples.push_back(sample);
               });
}

template <typename Row>
std::int16_t StatusByte(const Row& row, int column)
{
    // -1 stands for a NULL status byte, outside 0..255. Only the low 8 bits of a stored value are
    // kept.
    constexpr std::int64_t kByteMask = 0xFF;
    return row.IsNull(column) ? std::int16_t{-1}
                              : static_cast<std::int16_t>(row.Integer(column) & kByteMask);
}

template <typename Source>
void ReadStatusFrames(Source& db, ArchivedPass& pass, std::string_view payloadAsHex)
{
    // The caller's hex expression becomes column 6, so it must yield text that PayloadFromHex
    // accepts.
    db.ForEach("SELECT frame, record, timestamp, edac, status1, status2, " +
                   std::string(payloadAsHex) +
                   ", state FROM status_records WHERE pass = $1 ORDER BY frame",
               pass.Id, [&](const auto& row) {
                   const std::int64_t frame = row.Integer(0);
                   // Frames must number 1, 2, 3 and so on, as timestamps do.
                   if (frame != static_cast<std::int64_t>(pass.StatusFrames.size()) + 1) {
                       Damaged(pass.Id, "status frame " + std::to_string(frame));
                   }
                   ArchivedStatus status;
                   status.Record = TableNumber(row, 1, pass.Id, "record");
                   status.Timestamp =
                       static_cast<std::uint32_t>(TableNumber(row, 2, pass.Id, "timestamp"));
                   status.Edac = static_cast<std::int32_t>(row.Integer(3));
                   status.Status1 = StatusByte(row, 4);
                   status.Status2 = StatusByte(row, 5);
                   const auto payload = PayloadFromHex(row.Text(6));
                   if (!payload) {
                       Damaged(pass.Id, "payload of status frame " + std::to_string(frame));
                   }
                   status.Payload = *payload;
                   status.State = StateColumn(row, 7, pass.Id);
                   pass.StatusFrames.push_back(status);
               });
}

template <typename Source>
void ReadEvents(Source& db, ArchivedPass& pass)
{
    db.ForEach("SELECT channel, sample, timestamp, value, state, previous FROM limit_events "
               "WHERE pass = $1 ORDER BY number",
               pass.Id, [&](const auto& row) {
                   const std::int64_t channel = row.Integer(0);
                   // The upper bound is inclusive because events may belong to the EDAC count as
                   // well as to channels.
                   if (channel < 0 || channel > kEdacChannel) {
                       Damaged(pass.Id, "event of channel " + std::to_string(channel));
                   }
                   LimitEvent event;
                   event.Channel = static_cast<int>(channel);
                   event.Sample = TableNumber(row, 1, pass.Id, "event sample");
                   event.Timestamp = {
                       static_cast<std::uint32_t>(TableNumber(row, 2, pass.Id, "timestamp"))};
                   event.Value = row.Real(3);
                   const auto state = StateColumn(row, 4, pass.Id);
                   const auto previous = StateColumn(row, 5, pass.Id);
                   // Both states are required here: an event records a change from one state to
                   // another.
                   if (!state || !previous) {
                       Damaged(pass.Id, "event without a state");
                   }
                   event.State = *state;
                   event.Previous = *previous;
                   pass.LimitEvents.push_back(event);
               });
}

// nullopt when there is no such pass; throws ArchiveError (Failed) for a
// pass whose rows do not fit together. `payloadAsHex` is the database's
// expression for the status payload as hex text.
template <typename Source>
std::optional<ArchivedPass> ReadArchivedPass(Source& db, std::int64_t id,
                                             std::string_view payloadAsHex)
{
    // The pass row is read first because it sets pass.Id and decides whether the pass exists at
    // all.
    ArchivedPass pass;
    const std::optional<DefinitionRef> definition = ReadPassRow(db, id, pass);
    if (!definition) {
        return std::nullopt;
    }
    // A copy of the built-in definition supplies the lamps and calibrations that an older pass's
    // rows do not hold. Its name comes from the pass row.
    SpacecraftDefinition fromRows = BuiltInDefinition();
    fromRows.Name = definition->Name;
    ReadChannels(db, pass, fromRows);
    // Must come after ReadChannels, which fills fromRows for the fallback.
    pass.Definition = ReadDefinition(db, pass, fromRows, definition->Sha256);
    ReadTimestamps(db, pass);
    ReadSamples(db, pass);
    ReadStatusFrames(db, pass, payloadAsHex);
    ReadEvents(db, pass);
    return pass;
}

}  // namespace corvane::pass_rows
