// Helpers of the robustness tests: KISS logs built from frame contents,
// scratch folders, whole-file reads, and a snapshot of everything a decode
// run leaves in the store, for comparing two runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decode/decode_run.h"
#include "decode/telemetry_store.h"
#include "recording_host.h"

namespace corvane::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts);
Bytes Repeat(const Bytes& piece, std::size_t times);
Bytes BytesOf(std::string_view text);

// Opening FEND, the content escaped as KISS requires, closing FEND.
Bytes Frame(const Bytes& content);
// The same without escaping: the bytes exactly as given between two FENDs.
Bytes RawFrame(const Bytes& content);

Bytes DataFrame(int channel, int raw);
// PACSAT -> MBLCTL with the given SSID bytes and status payload; `command`
// is the KISS command byte.
Bytes StatusContent(int destinationSsidByte = 0x60, int sourceSsidByte = 0x61,
                    std::uint8_t command = 0x00);
Bytes StatusFrame();
Bytes TimestampFrame(std::string_view text);

// A log with every frame kind and every channel, well-formed.
Bytes MixedLog();

// A folder under the system's temporary folder, removed with its contents.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void WriteBytes(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, std::string_view text);
// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);

// A store on the heap: its tables take a few megabytes.
std::unique_ptr<TelemetryStore> NewStore();

// Writes `log` to pass.kss in `dir` and decodes it into `store`.
RunResult DecodeBytes(TelemetryStore& store, RecordingHost& host, const ScratchDir& dir,
                      const Bytes& log);

// Everything a run leaves for the window, the files and the JSON report,
// as plain values.
struct RunSnapshot {
    std::vector<std::string> Records;  // one line of text per record
    std::vector<std::vector<double>> Samples;
    std::vector<std::string> SampleTimestamps;
    std::vector<int> Counters;
    bool operator==(const RunSnapshot&) const = default;
};
RunSnapshot Snapshot(const TelemetryStore& store);

// Splits a CSV text into records of fields as RFC 4180 reads them.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text);

}  // namespace corvane::testing
