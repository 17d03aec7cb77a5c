// SPDX-License-Identifier: GPL-3.0-or-later
// The whole decode run on arbitrary bytes: the input is decoded from memory
// as a log with "Write TLM File" checked, so the end-of-file rules,
// the output files, the JSON report and the frame list (every frame's
// verdict and AX.25 header) all see what the fuzzer makes.
//
// Inputs that start with the marker "REPEAT" are expanded: the rest of the
// input is written many times over, enough to overflow the 32767-entry
// tables (records, one channel's samples, timestamp frames), which a plain
// fuzz input of a few kilobytes never reaches.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/frame_report.h"
#include "cli/json_report.h"
#include "decode/telemetry_decoder.h"
#include "model/telemetry_store.h"
#include "recording_host.h"
#include "runs/decode_run.h"
#include "runs/run_texts.h"

namespace {

constexpr char kRepeatMarker[] = "REPEAT";
constexpr std::size_t kRepeatMarkerLength = sizeof kRepeatMarker - 1;
constexpr std::size_t kRepeatedBytes = 200000;  // > 32767 frames of five bytes
constexpr std::size_t kLongestRepeatedPiece = 64;
constexpr int kLargestReportedRun = 64;
constexpr std::size_t kLargestListedLog = 1 << 16;

std::string WorkDirectory()
{
    const char* base = std::getenv("CORVANE_FUZZ_TMP");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/corvane-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

// The log the input stands for: the input itself, or its repeated piece.
std::vector<std::uint8_t> LogBytes(const std::uint8_t* data, std::size_t size)
{
    const bool repeat = size > kRepeatMarkerLength &&
                        size - kRepeatMarkerLength <= kLongestRepeatedPiece &&
                        std::memcmp(data, kRepeatMarker, kRepeatMarkerLength) == 0;
    if (!repeat) {
        return {data, data + size};
    }
    const std::uint8_t* piece = data + kRepeatMarkerLength;
    const std::size_t pieceSize = size - kRepeatMarkerLength;
    std::vector<std::uint8_t> log;
    log.reserve(kRepeatedBytes + pieceSize);
    while (log.size() < kRepeatedBytes) {
        log.insert(log.end(), piece, piece + pieceSize);
    }
    return log;
}

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool InTable(int count) { return count >= 0 && count <= corvane::kTableCapacity; }

void CheckStore(const corvane::TelemetryStore& store, const corvane::KissFrameReader& reader)
{
    Check(InTable(store.RecordCount), "record count within the table");
    Check(InTable(store.StatusFrameCount), "status frame count within the table");
    Check(InTable(store.TimeFrameCount), "time frame count within the table");
    for (const auto count : store.SampleCount) {
        Check(InTable(count), "sample count within the table");
    }
    Check(reader.FramePos() >= 0 && reader.FramePos() <= corvane::kFrameCapacity + 1,
          "frame position at most one past the buffer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One store for the whole session, as the program keeps one for its
    // life: stale buffer bytes and table entries of earlier inputs stay.
    static const std::string directory = WorkDirectory();
    static const std::string logPath = directory + "/pass.kss";
    static const auto store = std::make_unique<corvane::TelemetryStore>();
    static corvane::TelemetryDecoder decoder(*store);

    // A call sign that needs CSV quoting, so every TLM row quotes.
    corvane::testing::RecordingHost host(true, "Q\"X,7\r\n");
    const std::vector<std::uint8_t> log = LogBytes(data, size);
    // The frame list, like the JSON report, handles a line of a small log
    // as it handles one of a repeated log's thousands.
    std::ostringstream frameLines;
    std::optional<corvane::FrameReport> frameReport;
    if (log.size() <= kLargestListedLog) {
        frameReport.emplace(&frameLines);
        frameReport->Watch(decoder);
    }
    const corvane::RunResult result = corvane::DecodeLogBytes(decoder, host, log, logPath);
    if (frameReport) {
        frameReport.reset();
        const std::string lines = frameLines.str();
        Check(static_cast<std::uint64_t>(std::count(lines.begin(), lines.end(), '\n')) ==
                  decoder.FrameCount(),
              "one frame line per frame");
    }

    CheckStore(*store, decoder.Reader());
    Check(!host.busy, "pointer normal after the run");
    Check(result.IsComplete() == (host.refreshes == 1), "refresh exactly when complete");
    if (result.Outcome == corvane::RunOutcome::Complete ||
        result.Outcome == corvane::RunOutcome::Truncated) {
        Check(access((directory + "/pass.csv").c_str(), F_OK) == 0, "TLM file written");
        Check(access((directory + "/pass.info").c_str(), F_OK) == 0, "summary file written");
    }
    if (result.Outcome == corvane::RunOutcome::Truncated) {
        Check(host.address == corvane::kLogTruncatedText, "truncation shown");
    }
    // The JSON report of a big run costs more than the whole decode; its
    // text handling is the same for a few records as for thousands.
    if (store->RecordCount <= kLargestReportedRun) {
        const std::string report =
            corvane::JsonReport(*store, logPath, result.IsComplete(), host.address);
        Check(!report.empty() && report.front() == '{', "JSON report built");
    }
    Check(corvane::StatisticsReport(*store).size() == 11, "eleven statistics pieces");
    return 0;
}
