// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "model/telemetry_store.h"
#include "output/cp1252.h"
#include "runs/live_session.h"

namespace corvane {
namespace {

using json = nlohmann::ordered_json;

json RecordJson(const TelemetryStore& store, const FrameRecord& record)
{
    return json{
        {"value", record.Value},
        {"edac", record.Edac},
        {"status1", StatusText(record.Status1)},
        {"status2", StatusText(record.Status2)},
        {"hex_line", HexLineText(record)},
        {"timestamp", Cp1252ToUtf8(store.Text(record.Timestamp))},
    };
}

json ReportJson(const TelemetryStore& store, const std::string& logPath, bool complete,
                const std::string& addressText)
{
    json records = json::array();
    for (int r = 1; r <= store.RecordCount; ++r) {
        records.push_back(RecordJson(store, store.Records[static_cast<std::size_t>(r)]));
    }
    json samples = json::array();
    for (int c = 0; c < kChannelCount; ++c) {
        const auto& table = store.SampleTable[c];
        samples.push_back(
            std::vector<double>(table.begin() + 1, table.begin() + 1 + store.SampleCount[c]));
    }
    const int largestCount = *std::max_element(store.SampleCount.begin(), store.SampleCount.end());
    json timestamps = json::array();
    for (int n = 1; n <= largestCount; ++n) {
        timestamps.push_back(
            Cp1252ToUtf8(store.Text(store.SampleTimestamp[static_cast<std::size_t>(n)])));
    }
    return json{
        {"log", logPath},
        {"complete", complete},
        // The address box holds ASCII words or a file-system path: bytes
        // as the file system names them, not Windows-1252.
        {"address", addressText},
        {"record_count", store.RecordCount},
        {"status_frame_count", store.StatusFrameCount},
        {"time_frame_count", store.TimeFrameCount},
        {"sample_count", store.SampleCount},
        {"records", std::move(records)},
        {"samples", std::move(samples)},
        {"sample_timestamps", std::move(timestamps)},
    };
}

std::string Dumped(const json& report)
{
    // A path given on the command line need not be valid UTF-8.
    return report.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string JsonRecordLine(const TelemetryStore& store, int record)
{
    json line{{"record", record}};
    line.update(RecordJson(store, store.Records[static_cast<std::size_t>(record)]));
    return Dumped(line);
}

std::string JsonReport(const TelemetryStore& store, const std::string& logPath, bool complete,
                       const std::string& addressText)
{
    return Dumped(ReportJson(store, logPath, complete, addressText));
}

std::string JsonRunReport(const TelemetryStore& store, const std::string& logPath, bool complete,
                          const std::string& addressText, const FramingCounts& framing)
{
    json report = ReportJson(store, logPath, complete, addressText);
    report["skipped_bytes"] = framing.SkippedBytes;
    return Dumped(report);
}

std::string JsonSessionReport(const TelemetryStore& store, const std::string& logPath,
                              bool complete, const std::string& addressText, const LiveCounts& live)
{
    json report = ReportJson(store, logPath, complete, addressText);
    report["frames"] = live.Frames;
    report["empty_frames"] = live.Framing.EmptyFrames;
    report["cut_frames"] = live.Framing.CutFrames;
    report["too_long_frames"] = live.Framing.TooLongFrames;
    report["dropped_bytes"] = live.Framing.DroppedBytes;
    report["skipped_bytes"] = live.Framing.SkippedBytes;
    return Dumped(report);
}

}  // namespace corvane
