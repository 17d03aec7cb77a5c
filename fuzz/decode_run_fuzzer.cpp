// The whole decode run on arbitrary bytes: the input is written as a log
// file and decoded with "Write TLM File" checked, so the end-of-file rules,
// the output files and the JSON report all see what the fuzzer makes.
//
// Inputs that start with the marker "REPEAT" are expanded: the rest of the
// input is written many times over, enough to overflow the 32767-entry
// tables (records, one channel's samples, timestamp frames), which a plain
// fuzz input of a few kilobytes never reaches.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cli/json_report.h"
#include "decode/decode_run.h"
#include "decode/statistics_report.h"
#include "decode/telemetry_store.h"
#include "recording_host.h"

namespace {

constexpr char kRepeatMarker[] = "REPEAT";
constexpr std::size_t kRepeatMarkerLength = sizeof kRepeatMarker - 1;
constexpr std::size_t kRepeatedBytes = 200000;  // > 32767 frames of five bytes
constexpr std::size_t kLongestRepeatedPiece = 64;
constexpr int kLargestReportedRun = 64;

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

bool WriteLog(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = true;
    const bool repeat = size > kRepeatMarkerLength &&
                        size - kRepeatMarkerLength <= kLongestRepeatedPiece &&
                        std::memcmp(data, kRepeatMarker, kRepeatMarkerLength) == 0;
    if (repeat) {
        const std::uint8_t* piece = data + kRepeatMarkerLength;
        const std::size_t pieceSize = size - kRepeatMarkerLength;
        for (std::size_t written = 0; ok && written < kRepeatedBytes; written += pieceSize) {
            ok = std::fwrite(piece, 1, pieceSize, file) == pieceSize;
        }
    } else if (size > 0) {
        ok = std::fwrite(data, 1, size, file) == size;
    }
    return std::fclose(file) == 0 && ok;
}

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool InTable(int count) { return count >= 0 && count <= corvane::kTableCapacity; }

void CheckStore(const corvane::TelemetryStore& store)
{
    Check(InTable(store.RecordCount), "record count within the table");
    Check(InTable(store.StatusFrameCount), "status frame count within the table");
    Check(InTable(store.TimeFrameCount), "time frame count within the table");
    for (const auto count : store.SampleCount) {
        Check(InTable(count), "sample count within the table");
    }
    Check(store.Reader.FramePos() >= 0 && store.Reader.FramePos() <= corvane::kFrameCapacity + 1,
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

    if (!WriteLog(logPath, data, size)) {
        std::abort();  // the fuzzing machine itself failed
    }
    // A call sign that needs CSV quoting, so every TLM row quotes.
    corvane::testing::RecordingHost host(true, "Q\"X,7\r\n");
    const corvane::RunResult result = corvane::DecodeLogFile(*store, host, logPath);

    CheckStore(*store);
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
