/*
 * Decodes one log file into the telemetry store and, when the check mark asks for it, writes the
 * TLM and summary files. DecodeLogFile opens the log, writes the summary header before the scan if
 * the mark is set, then resets the store and its frame reader. ScanLog reads the log in blocks and
 * decodes each frame the reader completes. Only a scan that reaches the end of the log goes on to
 * the output files and the host's end-of-run refresh. Each failure goes through Failed, which
 * shows its message and clears the busy pointer.
 */
#include "decode/decode_run.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "decode/decode_host.h"
#include "decode/frame_decoder.h"
#include "decode/telemetry_store.h"
#include "output/summary_file.h"
#include "output/tlm_file.h"

namespace corvane {
namespace {

// 1 << 20, so each read takes up to 1048576 bytes.
constexpr std::size_t kReadBlockSize = std::size_t{1} << 20;

struct LogFile {
    explicit LogFile(const std::string& path)
    {
        // A folder, a device or a pipe is no log: reading one could fail at
        // once, block, or never end.
        std::error_code error;
        // The error_code overload does not throw: a path it cannot check counts as no regular
        // file, and the run ends with CannotOpenLog.
        if (std::filesystem::is_regular_file(path, error)) {
            file = std::fopen(path.c_str(), "rb");
        }
    }
    ~LogFile() { Close(); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Close()
    {
        // Nulling the pointer lets DecodeLogFile close the log early, so the destructor does not
        // close it a second time.
        if (file != nullptr) {
            std::fclose(file);
            file = nullptr;
        }
    }

    std::FILE* file = nullptr;
};

enum class ScanEnd { EndOfLog, Abort, ReadError, Stopped };

// Feeds the log block by block to the frame reader and decodes every frame
// it completes; the host may process its events after each one.
ScanEnd ScanLog(std::FILE* log, TelemetryStore& store, DecodeHost& host, RunState& run)
{
    const auto block = std::make_unique<std::uint8_t[]>(kReadBlockSize);
    KissFrameReader& reader = store.Reader;
    // Returns false once the host asks to stop, which ends the scan at once, even in the middle of
    // a block.
    auto decode = [&](bool endOfFile) {
        DecodeFrame(store, host, run, endOfFile);
        host.ProcessPendingEvents();
        return !host.StopRequested();
    };
    std::size_t size = 0;
    while ((size = std::fread(block.get(), 1, kReadBlockSize, log)) > 0) {
        std::size_t offset = 0;
        while (offset < size) {
            std::size_t consumed = 0;
            // Feed may take only part of what is left; the inner loop resumes at the new offset
            // until the whole block is used.
            const auto event = reader.Feed(block.get() + offset, size - offset, consumed);
            offset += consumed;
            if (event == KissFrameReader::Event::Abort) {
                return ScanEnd::Abort;
            }
            if (event == KissFrameReader::Event::FrameEnded && !decode(false)) {
                return ScanEnd::Stopped;
            }
        }
    }
    // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
    if (std::ferror(log) != 0) {
        return ScanEnd::ReadError;
    }
    // Finish settles a frame still open at the end of the file; it is decoded with endOfFile true.
    switch (reader.Finish()) {
        case KissFrameReader::Event::Abort: return ScanEnd::Abort;
        case KissFrameReader::Event::FrameEnded:
            return decode(true) ? ScanEnd::EndOfLog : ScanEnd::Stopped;
        case KissFrameReader::Event::None: break;
    }
    return ScanEnd::EndOfLog;
}

RunResult Failed(DecodeHost& host, RunOutcome outcome, std::string message)
{
    host.SetAddressText(message);
    host.SetBusy(false);
    return {outcome, std::move(message)};
}

std::string CannotWrite(const std::string& path) { return kCannotWriteText + path; }

// The end of a run with the check mark set. A run that began unchecked has
// no summary header yet: it gets one for this log, never the paths of an
// earlier log, whose files this run's data must not replace.
std::string WriteOutputFiles(TelemetryStore& store, const std::string& path, bool headerWritten,
                             const std::string& callSign)
{
    if (!headerWritten) {
        MakeOutputPaths(store, path);
        if (!WriteSummaryHeader(store)) {
            return CannotWrite(store.InfoPath);
        }
    }
    std::string failure;
    if (!WriteTlmFile(store, callSign)) {
        failure = CannotWrite(store.TlmPath);
    }
    if (!WriteSummaryAverages(store) && failure.empty()) {
        failure = CannotWrite(store.InfoPath);
    }
    return failure;
}

}  // namespace

RunResult DecodeLogFile(TelemetryStore& store, DecodeHost& host, const std::string& path)
{
    LogFile log(path);
    if (log.file == nullptr) {
        return Failed(host, RunOutcome::CannotOpenLog, kCannotOpenLogText);
    }
    // The mark is read again at the end of the run. If it was set only then, WriteOutputFiles
    // writes the header that this run skipped.
    const bool headerWritten = host.IsTlmChecked();
    if (headerWritten) {
        MakeOutputPaths(store, path);
        if (!WriteSummaryHeader(store)) {
            return Failed(host, RunOutcome::CannotWrite, CannotWrite(store.InfoPath));
        }
    }
    // The store is reset only after the log has opened and the header was written, so those
    // failures leave earlier data in place.
    store.ResetRun();
    RunState run;
    host.SetBusy(true);
    store.Reader.Reset();

    const ScanEnd end = ScanLog(log.file, store, host, run);
    log.Close();
    switch (end) {
        case ScanEnd::Abort: return Failed(host, RunOutcome::NoKissFile, kNoKissFileText);
        case ScanEnd::ReadError: return Failed(host, RunOutcome::CannotReadLog, kCannotReadLogText);
        // A stopped run shows no message, writes no files and skips the end-of-run refresh.
        case ScanEnd::Stopped: host.SetBusy(false); return {RunOutcome::Stopped, {}};
        case ScanEnd::EndOfLog: break;
    }

    RunResult result{run.Truncated ? RunOutcome::Truncated : RunOutcome::Complete, {}};
    if (host.IsTlmChecked()) {
        std::string failure = WriteOutputFiles(store, path, headerWritten, host.CallSign());
        if (!failure.empty()) {
            result = {RunOutcome::CannotWrite, std::move(failure)};
        }
    }
    // A write failure's message takes the address box before "log truncated", although the TLM
    // file is still attempted.
    if (!result.Message.empty()) {
        host.SetAddressText(result.Message);
    } else if (run.Truncated) {
        host.SetAddressText(kLogTruncatedText);
    }
    host.EndOfRunRefresh();
    return result;
}

}  // namespace corvane
