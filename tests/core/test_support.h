// Helpers shared by the core tests: KISS byte streams built from frame
// contents, a host that records what a decode run asks of the window, and
// temporary folders for logs and output files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decode/decode_host.h"
#include "decode/decode_run.h"
#include "decode/telemetry_store.h"

namespace corvane::test {

using Bytes = std::vector<std::uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts);
Bytes BytesOf(std::string_view text);
std::string TextOf(const Bytes& bytes);

// One frame as it appears in a log: opening FEND, content with FEND and FESC
// escaped, closing FEND.
Bytes KissFrame(const Bytes& content);

// Content of a data frame: command 0x00, channel, raw reading.
Bytes DataContent(int channel, int raw);
Bytes DataFrame(int channel, int raw);

// An AX.25 address: six characters shifted left by one, then the SSID byte
// 0x60 | ssid << 1 | last.
Bytes Address(std::string_view call, int ssid, bool last);

struct StatusFields {
    int edac = 300;
    int status1 = 129;
    int status2 = 5;
    std::string destination = "MBLCTL";
    int destinationSsid = 0;
    std::string source = "PACSAT";
    int sourceSsid = 0;
};
Bytes StatusContent(const StatusFields& fields = {});
Bytes StatusFrame(const StatusFields& fields = {});

// A logger's timestamp frame: command 0x09, a UI header with PID 0xF0, the text.
Bytes TimestampContent(std::string_view text);
Bytes TimestampFrame(std::string_view text);

// Stands in for the main window and remembers every call of the run.
class RecordingHost : public DecodeHost {
public:
    void SetBusy(bool on) override;
    void SetAddressText(std::string_view text) override;
    void ProcessPendingEvents() override { ++events; }
    bool IsTlmChecked() const override;
    std::string CallSign() const override { return callSign; }
    // The window's refresh also gives back the normal pointer.
    void EndOfRunRefresh() override
    {
        ++refreshes;
        busy = false;
    }

    // The check mark as read at the start and at the end of a run.
    bool tlmAtStart = false;
    bool tlmAtEnd = false;
    std::string callSign = "QX7ZB";

    std::string address;
    std::vector<std::string> addressHistory;
    bool busy = false;
    int busyOn = 0;
    int busyOff = 0;
    int events = 0;
    int refreshes = 0;
    mutable int tlmReads = 0;

    void CheckTlm(bool on) { tlmAtStart = tlmAtEnd = on; }
};

// A folder that exists for the life of the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Changes the current directory for the life of the object.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::filesystem::path& directory);
    ~ScopedCurrentDirectory();
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

void WriteFileBytes(const std::string& path, const Bytes& bytes);
void WriteFileText(const std::string& path, std::string_view text);
std::string ReadFileText(const std::string& path);

// The store is a few megabytes, too large for the stack.
std::unique_ptr<TelemetryStore> NewStore();

// Writes `log` to a file in `dir` and decodes it.
RunResult DecodeBytes(TelemetryStore& store, RecordingHost& host, const TempDir& dir,
                      const Bytes& log, std::string_view name = "log.kss");

// The texts a record shows.
std::string TimestampOf(const TelemetryStore& store, int record);
std::string SampleTimestampOf(const TelemetryStore& store, int sample);

}  // namespace corvane::test
