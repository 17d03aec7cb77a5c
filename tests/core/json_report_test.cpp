// SPDX-License-Identifier: GPL-3.0-or-later
// The streamed JSON report and record line against the document they stand
// for, dumped by nlohmann::json: keys in their order, doubles as doubles,
// texts converted and escaped, the counts of a live session at the end.
#include "cli/json_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "model/telemetry_store.h"
#include "runs/live_session.h"

namespace corvane {
namespace {

using json = nlohmann::ordered_json;

std::string Dumped(const json& value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Two records and three samples whose texts and numbers need care: a
// Windows-1252 degree sign and a control byte in a timestamp, integral and
// negative values.
std::unique_ptr<TelemetryStore> SmallStore()
{
    auto store = std::make_unique<TelemetryStore>();
    const TimestampRef first =
        store->AddTimestamp("Time 2008-03-28 12:00:00 UTC", TimestampForm::AfterPid, std::nullopt);
    // In the second timestamp, 0xB0 is read as Windows-1252 and appears as C2 B0 in the expected
    // UTF-8. The control byte and the quote are left for the dump to escape.
    const TimestampRef second = store->AddTimestamp(
        "23\xB0"
        "C\x01\"",
        TimestampForm::AfterPid, std::nullopt);
    // Records are numbered from 1, so entries 1 and 2 hold the two records counted here.
    store->RecordCount = 2;
    store->StatusFrameCount = 1;
    store->Records[1] = {{}, 300, 129, 5, HexLineKind::Status, {0x01, 0x2C, 0x81, 0x05}, first};
    // A data record with edac 0 and both status fields set to -1. kDataRecord shows the -1 fields
    // written as empty strings and edac 0 written as 0.
    store->Records[2] = {
        {0.0, 25.0, -3.5, 0.0, 0.0, 0.0, 1e-5}, 0, -1, -1, HexLineKind::Data, {0x01, 0x80}, second};
    // Per-channel counts for the seven channels. The report writes only that many entries of each
    // SampleTable row, counting from 1, so channel 1 yields 25.0 then 0.78542930836 and channel 2
    // yields -3.5.
    store->SampleCount = {0, 2, 1, 0, 0, 0, 0};
    store->SampleTable[1][1] = 25.0;
    store->SampleTable[1][2] = 0.78542930836;
    store->SampleTable[2][1] = -3.5;
    store->SampleTimestamp[1] = first;
    store->SampleTimestamp[2] = second;
    return store;
}

const json kStatusRecord{{"value", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
                         {"edac", 300},
                         {"status1", "129"},
                         {"status2", "5"},
                         {"hex_line", "01 2C 81 05      [status frame]"},
                         {"timestamp", "Time 2008-03-28 12:00:00 UTC"}};
// The integral 25.0 and the small 1e-5 must be spelled exactly as the dump spells doubles, not as
// integers or fixed digits.
const json kDataRecord{{"value", {0.0, 25.0, -3.5, 0.0, 0.0, 0.0, 1e-5}},
                       {"edac", 0},
                       {"status1", ""},
                       {"status2", ""},
                       {"hex_line", "01 80              [data frame channel #1]"},
                       {"timestamp",
                        "23\xC2\xB0"
                        "C\x01\""}};

TEST(JsonReportTest, SessionReportIsTheDumpOfItsDocument)
{
    const auto store = SmallStore();
    LiveCounts live;
    live.Frames = 9;
    live.Framing = {
        .EmptyFrames = 8, .CutFrames = 7, .TooLongFrames = 6, .DroppedBytes = 5, .SkippedBytes = 4};
    // The path bytes are not UTF-8, so the expected text has U+FFFD where Dumped replaces the 0xFF
    // byte.
    const std::string path = "/tmp/pass \xFF.kss";  // not UTF-8

    std::ostringstream report;
    WriteJsonSessionReport(report, *store, path, true, "PACSAT -> MBLCTL", live);

    const json expected{
        {"log", path},
        {"complete", true},
        {"address", "PACSAT -> MBLCTL"},
        {"definition", "PACSAT boot loader housekeeping"},
        {"record_count", 2},
        {"status_frame_count", 1},
        {"time_frame_count", 0},
        {"sample_count", {0, 2, 1, 0, 0, 0, 0}},
        {"records", {kStatusRecord, kDataRecord}},
        {"samples",
         {json::array(),
          {25.0, 0.78542930836},
          {-3.5},
          json::array(),
          json::array(),
          json::array(),
          json::array()}},
        {"sample_timestamps",
         {"Time 2008-03-28 12:00:00 UTC",
          "23\xC2\xB0"
          "C\x01\""}},
        // The built-in definition has no limits.
        {"sample_limits",
         {json::array(),
          {nullptr, nullptr},
          {nullptr},
          json::array(),
          json::array(),
          json::array(),
          json::array()}},
        {"limit_events", json::array()},
        {"frames", 9},
        {"empty_frames", 8},
        {"cut_frames", 7},
        {"too_long_frames", 6},
        {"dropped_bytes", 5},
        {"skipped_bytes", 4},
    };
    // Compares byte for byte, so key order, number spelling and escaping must all match.
    EXPECT_EQ(report.str(), Dumped(expected));
}

TEST(JsonReportTest, RecordLineIsTheRecordWithItsNumberFirst)
{
    const auto store = SmallStore();
    for (const auto& [number, record] : {std::pair{1, kStatusRecord}, std::pair{2, kDataRecord}}) {
        json line{{"record", number}};
        // update appends the record's keys after "record", because ordered_json keeps insertion
        // order.
        line.update(record);
        EXPECT_EQ(JsonRecordLine(*store, number), Dumped(line));
    }
}

}  // namespace
}  // namespace corvane
