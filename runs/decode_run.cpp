// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/decode_run.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "decode/telemetry_decoder.h"
#include "model/telemetry_store.h"
#include "output/summary_file.h"
#include "output/tlm_file.h"
#include "runs/run_host.h"

namespace corvane {
namespace {

constexpr std::size_t kReadBlockSize = std::size_t{1} << 20;

// Where a run's bytes come from: a file read block by block, or memory.
class LogSource {
public:
    virtual ~LogSource() = default;
    virtual std::uint64_t Size() const = 0;
    // The next block; empty at the end of the log or on a read error.
    virtual std::span<const std::uint8_t> NextBlock() = 0;
    virtual bool Failed() const = 0;
    // The operating system's error of a failed open or read; 0 when none.
    virtual int Error() const { return 0; }
    // The run has read what it needs: the output files may replace the log.
    virtual void Close() {}
};

class FileSource final : public LogSource {
public:
    explicit FileSource(const std::string& path)
    {
        // A folder, a device or a pipe is no log: reading one could fail at
        // once, block, or never end.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            file_ = std::fopen(path.c_str(), "rb");
            error_ = file_ == nullptr ? errno : 0;
            size_ = std::filesystem::file_size(path, error);
        } else {
            error_ = error.value();
        }
    }
    ~FileSource() override { Close(); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    void Close() override
    {
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
    }
    std::uint64_t Size() const override { return size_; }
    std::span<const std::uint8_t> NextBlock() override
    {
        if (!block_) {
            block_ = std::make_unique<std::uint8_t[]>(kReadBlockSize);
        }
        const std::size_t size = std::fread(block_.get(), 1, kReadBlockSize, file_);
        if (std::ferror(file_) != 0 && error_ == 0) {
            error_ = errno;
        }
        return {block_.get(), size};
    }
    bool Failed() const override { return std::ferror(file_) != 0; }
    int Error() const override { return error_; }

private:
    std::FILE* file_ = nullptr;
    int error_ = 0;
    std::uint64_t size_ = 0;
    std::unique_ptr<std::uint8_t[]> block_;
};

class MemorySource final : public LogSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::span<const std::uint8_t> NextBlock() override { return std::exchange(bytes_, {}); }
    bool Failed() const override { return false; }

private:
    std::span<const std::uint8_t> bytes_;
};

// Reports each frame to the host that wants it; the address box shows the
// status frames' addresses from the first one on (at the end of the run for a
// host without per-frame progress).
struct RunProgress {
    RunHost& host;
    const TelemetryStore& store;
    std::uint64_t total = 0;
    bool addressShown = false;

    void ShowAddressOnce()
    {
        if (!addressShown && store.StatusFrameCount > 0) {
            host.StatusFramesSeen();
            addressShown = true;
        }
    }

    static bool OnFrame(void* context, std::uint64_t bytesDone)
    {
        auto& progress = *static_cast<RunProgress*>(context);
        progress.ShowAddressOnce();
        return progress.host.FrameDecoded(bytesDone, progress.total);
    }
};

enum class ScanEnd { EndOfLog, TooLong, ReadError, Stopped };

ScanEnd ScanLog(LogSource& log, TelemetryDecoder& decoder)
{
    for (auto block = log.NextBlock(); !block.empty(); block = log.NextBlock()) {
        switch (decoder.Push(block)) {
            case PushStatus::TooLong: return ScanEnd::TooLong;
            case PushStatus::Cancelled: return ScanEnd::Stopped;
            case PushStatus::Continue:
            case PushStatus::TableFull: break;  // a file run never stops there
        }
    }
    if (log.Failed()) {
        return ScanEnd::ReadError;
    }
    switch (decoder.Finish()) {
        case PushStatus::TooLong: return ScanEnd::TooLong;
        case PushStatus::Cancelled: return ScanEnd::Stopped;
        case PushStatus::Continue:
        case PushStatus::TableFull: break;
    }
    return ScanEnd::EndOfLog;
}

// The result of a run that could not begin, or could not write `path`.
RunResult Failed(RunOutcome outcome, std::string path, int error)
{
    RunResult result;
    result.Outcome = outcome;
    result.FailedPath = std::move(path);
    result.Error = error;
    return result;
}

RunResult Ended(RunHost& host, RunResult result)
{
    host.RunEnded(result);
    return result;
}

// The run once its log is open.
RunResult RunOpenLog(TelemetryDecoder& decoder, RunHost& host, const std::string& path,
                     LogSource& log)
{
    const TelemetryStore& store = decoder.Store();
    host.LogOpened();
    const bool headerWritten = host.WriteTlm();
    if (headerWritten) {
        const std::string info = OutputPathsFor(path).Info;
        if (!WriteSummaryHeader(info)) {
            return Ended(host, Failed(RunOutcome::CannotWrite, info, 0));
        }
    }
    decoder.Begin();
    RunResult result;
    result.Began = true;
    RunProgress progress{host, store, log.Size()};
    if (host.WantsFrameProgress()) {
        decoder.SetProgressCallback(&RunProgress::OnFrame, &progress);
    }
    host.RunStarted();
    const ScanEnd end = ScanLog(log, decoder);
    log.Close();
    decoder.SetProgressCallback(nullptr, nullptr);
    progress.ShowAddressOnce();
    result.Counts = CountsOf(decoder);
    switch (end) {
        case ScanEnd::TooLong: result.Outcome = RunOutcome::NoKissFile; return Ended(host, result);
        case ScanEnd::ReadError:
            result.Outcome = RunOutcome::CannotReadLog;
            result.Error = log.Error();
            return Ended(host, result);
        case ScanEnd::Stopped: result.Outcome = RunOutcome::Stopped; return Ended(host, result);
        case ScanEnd::EndOfLog: break;
    }
    result.LogDecoded = true;
    if (decoder.State().Truncated) {
        result.Outcome = RunOutcome::Truncated;
    }
    if (host.WriteTlm()) {
        // A run that began unchecked has no summary header yet: it gets one
        // for this log, never the paths of an earlier log, whose files this
        // run's data must not replace.
        result.Files = WriteEndOfRunFiles(store, path, host.CallSign(), headerWritten,
                                          AfterFailedHeader::Stop);
        if (!result.Files.FailedPaths.empty()) {
            result.Outcome = RunOutcome::CannotWrite;
            result.FailedPath = result.Files.FailedPaths.front();
        }
    }
    return Ended(host, result);
}

}  // namespace

RunCounts CountsOf(const TelemetryDecoder& decoder)
{
    const TelemetryStore& store = decoder.Store();
    RunCounts counts;
    counts.Frames = decoder.FrameCount();
    counts.Bytes = decoder.StreamOffset();
    counts.Framing = decoder.FramingCounted();
    counts.Records = store.RecordCount;
    counts.StatusFrames = store.StatusFrameCount;
    counts.TimeFrames = store.TimeFrameCount;
    for (int c = 0; c < kChannelCount; ++c) {
        counts.Samples[static_cast<std::size_t>(c)] = store.SampleCount[c];
    }
    return counts;
}

EndOfRunFiles WriteEndOfRunFiles(const TelemetryStore& store, const std::string& path,
                                 const std::string& callSign, bool headerWritten,
                                 AfterFailedHeader afterFailedHeader, int part)
{
    EndOfRunFiles files;
    files.Paths = OutputPathsFor(path, part);
    bool headerReady = headerWritten;
    if (!headerWritten) {
        headerReady = WriteSummaryHeader(files.Paths.Info);
        if (!headerReady && afterFailedHeader == AfterFailedHeader::Stop) {
            files.FailedPaths.push_back(files.Paths.Info);
            return files;
        }
    }
    const TlmTable table = WriteTlmFile(store, files.Paths.Tlm, callSign);
    files.TlmRows = table.Rows;
    if (!table.Written) {
        files.FailedPaths.push_back(files.Paths.Tlm);
    }
    const SummaryAverages summary =
        headerReady ? WriteSummaryAverages(store, files.Paths.Info) : SummaryAverages{};
    files.Averages = summary.Averages;
    if (!summary.Written) {
        files.FailedPaths.push_back(files.Paths.Info);
    }
    return files;
}

RunResult DecodeLogFile(TelemetryDecoder& decoder, RunHost& host, const std::string& path)
{
    FileSource log(path);
    if (!log.IsOpen()) {
        return Ended(host, Failed(RunOutcome::CannotOpenLog, {}, log.Error()));
    }
    return RunOpenLog(decoder, host, path, log);
}

RunResult DecodeLogBytes(TelemetryDecoder& decoder, RunHost& host,
                         std::span<const std::uint8_t> log, const std::string& path)
{
    MemorySource source(log);
    return RunOpenLog(decoder, host, path, source);
}

}  // namespace corvane
