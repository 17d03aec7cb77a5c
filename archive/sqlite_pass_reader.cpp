// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/sqlite_pass_reader.h"

#include <algorithm>
#include <string>

#include "archive/definition_json.h"
#include "archive/pass_archive.h"
#include "archive/sqlite_db.h"
#include "archive/timestamp_form_keys.h"
#include "model/cp1252.h"
#include "model/limit_state_keys.h"

namespace corvane {
namespace {

constexpr int kEdacChannel = kEdacLimitIndex;
constexpr std::size_t kPayloadBytes = 4;

[[noreturn]] void Damaged(std::int64_t pass, const std::string& what)
{
    throw ArchiveError(ArchiveProblem::Failed,
                       "pass " + std::to_string(pass) + " is damaged: " + what);
}

// A number the store keeps in 16 bits, from a column that might hold
// anything.
int TableNumber(const SqliteStatement& row, int column, std::int64_t pass, const char* what)
{
    const std::int64_t number = row.Integer(column);
    if (number < 0 || number > kTableCapacity) {
        Damaged(pass, std::string(what) + " " + std::to_string(number));
    }
    return static_cast<int>(number);
}

std::optional<LimitState> StateColumn(const SqliteStatement& row, int column, std::int64_t pass)
{
    if (row.IsNull(column)) {
        return std::nullopt;
    }
    const auto state = LimitStateFromKey(row.Text(column));
    if (!state) {
        Damaged(pass, "limit state \"" + row.Text(column) + "\"");
    }
    return state;
}

std::optional<Limits> LimitsColumns(const SqliteStatement& row, int first)
{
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

bool ReadPassRow(SqliteDb& db, std::int64_t id, ArchivedPass& pass, std::string& definitionName,
                 std::string& definitionSha)
{
    SqliteStatement row(db,
                        "SELECT log, sha256, station, complete, skipped_bytes, "
                        "skipped_room_for_frame, record_count, time_frame_count, definition, "
                        "definition_sha256 FROM passes WHERE id = ?1");
    row.Bind(1, id);
    if (!row.Step()) {
        return false;
    }
    pass.Id = id;
    pass.LogPath = row.Text(0);
    pass.Sha256 = row.Text(1);
    pass.Station = row.Text(2);
    pass.Complete = row.Integer(3) != 0;
    pass.SkippedBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(row.Integer(4), 0));
    pass.SkippedRoomForFrame = row.Integer(5) != 0;
    pass.RecordCount = TableNumber(row, 6, id, "record count");
    pass.TimeFrameCount = TableNumber(row, 7, id, "time frame count");
    definitionName = row.Text(8);
    definitionSha = row.Text(9);
    return true;
}

// The channels' names, units and limits as the pass's rows give them; the
// definition of an older pass is made of them.
void ReadChannels(SqliteDb& db, ArchivedPass& pass, SpacecraftDefinition& fromRows)
{
    SqliteStatement rows(db,
                         "SELECT channel, name, unit, red_low, yellow_low, yellow_high, "
                         "red_high, persistence FROM channels WHERE pass = ?1");
    rows.Bind(1, pass.Id);
    while (rows.Step()) {
        const std::int64_t channel = rows.Integer(0);
        if (channel == kEdacChannel) {
            fromRows.EdacLimit = LimitsColumns(rows, 3);
            continue;
        }
        if (channel < 0 || channel >= kChannelCount) {
            Damaged(pass.Id, "channel " + std::to_string(channel));
        }
        const auto c = static_cast<std::size_t>(channel);
        pass.Channels[c] = {Utf8ToCp1252(rows.Text(1)), Utf8ToCp1252(rows.Text(2))};
        fromRows.Channels[c].Name = pass.Channels[c].Name;
        fromRows.Channels[c].Unit = pass.Channels[c].Unit;
        fromRows.Channels[c].Limit = LimitsColumns(rows, 3);
    }
}

SpacecraftDefinition ReadDefinition(SqliteDb& db, const ArchivedPass& pass,
                                    SpacecraftDefinition fromRows, const std::string& sha256)
{
    SqliteStatement row(db, "SELECT content FROM definitions WHERE sha256 = ?1");
    row.Bind(1, sha256);
    if (!row.Step()) {
        return fromRows;
    }
    auto definition = DefinitionFromJson(row.Text(0));
    if (!definition) {
        Damaged(pass.Id, "its definition cannot be read");
    }
    return *definition;
}

void ReadTimestamps(SqliteDb& db, ArchivedPass& pass)
{
    SqliteStatement rows(
        db, "SELECT number, text, form, utc_ms FROM timestamps WHERE pass = ?1 ORDER BY number");
    rows.Bind(1, pass.Id);
    while (rows.Step()) {
        if (rows.Integer(0) != static_cast<std::int64_t>(pass.Timestamps.size()) + 1 ||
            pass.Timestamps.size() >= static_cast<std::size_t>(kTableCapacity)) {
            Damaged(pass.Id, "timestamp " + std::to_string(rows.Integer(0)));
        }
        const auto form = FormFromKey(rows.Text(2));
        if (!form) {
            Damaged(pass.Id, "timestamp form \"" + rows.Text(2) + "\"");
        }
        pass.Timestamps.push_back({Utf8ToCp1252(rows.Text(1)), *form, rows.OptionalInteger(3)});
    }
}

void ReadSamples(SqliteDb& db, ArchivedPass& pass)
{
    SqliteStatement rows(db,
                         "SELECT channel, sample, record, timestamp, raw, value, state "
                         "FROM samples WHERE pass = ?1 ORDER BY channel, sample");
    rows.Bind(1, pass.Id);
    while (rows.Step()) {
        const std::int64_t channel = rows.Integer(0);
        if (channel < 0 || channel >= kChannelCount) {
            Damaged(pass.Id, "sample of channel " + std::to_string(channel));
        }
        auto& samples = pass.Samples[static_cast<std::size_t>(channel)];
        if (rows.Integer(1) != static_cast<std::int64_t>(samples.size()) + 1) {
            Damaged(pass.Id, "sample " + std::to_string(rows.Integer(1)) + " of channel " +
                                 std::to_string(channel));
        }
        ArchivedSample sample;
        sample.Record = TableNumber(rows, 2, pass.Id, "record");
        sample.Timestamp = static_cast<std::uint32_t>(TableNumber(rows, 3, pass.Id, "timestamp"));
        sample.Raw = static_cast<std::uint8_t>(rows.Integer(4));
        sample.Value = rows.Real(5);
        sample.State = StateColumn(rows, 6, pass.Id);
        samples.push_back(sample);
    }
}

void ReadStatusFrames(SqliteDb& db, ArchivedPass& pass)
{
    SqliteStatement rows(db,
                         "SELECT frame, record, timestamp, edac, status1, status2, payload, state "
                         "FROM status_records WHERE pass = ?1 ORDER BY frame");
    rows.Bind(1, pass.Id);
    while (rows.Step()) {
        if (rows.Integer(0) != static_cast<std::int64_t>(pass.StatusFrames.size()) + 1) {
            Damaged(pass.Id, "status frame " + std::to_string(rows.Integer(0)));
        }
        ArchivedStatus status;
        status.Record = TableNumber(rows, 1, pass.Id, "record");
        status.Timestamp = static_cast<std::uint32_t>(TableNumber(rows, 2, pass.Id, "timestamp"));
        status.Edac = static_cast<std::int32_t>(rows.Integer(3));
        status.Status1 =
            rows.IsNull(4) ? std::int16_t{-1} : static_cast<std::int16_t>(rows.Integer(4) & 0xFF);
        status.Status2 =
            rows.IsNull(5) ? std::int16_t{-1} : static_cast<std::int16_t>(rows.Integer(5) & 0xFF);
        const std::string payload = rows.Text(6);
        if (payload.size() != kPayloadBytes) {
            Damaged(pass.Id, "payload of status frame " + std::to_string(rows.Integer(0)));
        }
        std::copy(payload.begin(), payload.end(), status.Payload.begin());
        status.State = StateColumn(rows, 7, pass.Id);
        pass.StatusFrames.push_back(status);
    }
}

void ReadEvents(SqliteDb& db, ArchivedPass& pass)
{
    SqliteStatement rows(db,
                         "SELECT channel, sample, timestamp, value, state, previous "
                         "FROM limit_events WHERE pass = ?1 ORDER BY number");
    rows.Bind(1, pass.Id);
    while (rows.Step()) {
        const std::int64_t channel = rows.Integer(0);
        if (channel < 0 || channel > kEdacChannel) {
            Damaged(pass.Id, "event of channel " + std::to_string(channel));
        }
        LimitEvent event;
        event.Channel = static_cast<int>(channel);
        event.Sample = TableNumber(rows, 1, pass.Id, "event sample");
        event.Timestamp = {static_cast<std::uint32_t>(TableNumber(rows, 2, pass.Id, "timestamp"))};
        event.Value = rows.Real(3);
        const auto state = StateColumn(rows, 4, pass.Id);
        const auto previous = StateColumn(rows, 5, pass.Id);
        if (!state || !previous) {
            Damaged(pass.Id, "event without a state");
        }
        event.State = *state;
        event.Previous = *previous;
        pass.LimitEvents.push_back(event);
    }
}

}  // namespace

std::optional<ArchivedPass> ReadArchivedPass(SqliteDb& db, std::int64_t id)
{
    ArchivedPass pass;
    std::string definitionName;
    std::string definitionSha;
    if (!ReadPassRow(db, id, pass, definitionName, definitionSha)) {
        return std::nullopt;
    }
    SpacecraftDefinition fromRows = BuiltInDefinition();
    fromRows.Name = definitionName;
    ReadChannels(db, pass, fromRows);
    pass.Definition = ReadDefinition(db, pass, fromRows, definitionSha);
    ReadTimestamps(db, pass);
    ReadSamples(db, pass);
    ReadStatusFrames(db, pass);
    ReadEvents(db, pass);
    return pass;
}

}  // namespace corvane
