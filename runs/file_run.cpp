// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/file_run.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "model/telemetry_store.h"
#include "output/summary_file.h"
#include "runs/log_source.h"
#include "runs/run_host.h"

namespace corvane {
namespace {

// The result of a run that could not begin, or could not write `path`.
RunResult Failed(RunOutcome outcome, std::string path, int error)
{
    // Began and LogDecoded stay false and the counts stay zero: nothing of this log reached the
    // store.
    RunResult result;
    result.Outcome = outcome;
    result.FailedPath = std::move(path);
    result.Error = error;
    return result;
}

}  // namespace

std::unique_ptr<FileRun> FileRun::OfFile(TelemetryDecoder& decoder, RunHost& host,
                                         const std::string& path)
{
    // The open state is read before the source is moved into the run.
    auto log = std::make_unique<FileSource>(path);
    const bool opened = log->IsOpen();
    // The constructor is private, so std::make_unique cannot call it.
    std::unique_ptr<FileRun> run(new FileRun(decoder, host, path, std::move(log)));
    // Begin may end the run at once, and the caller's first Step then returns false.
    run->Begin(opened);
    return run;
}

std::unique_ptr<FileRun> FileRun::OfBytes(TelemetryDecoder& decoder, RunHost& host,
                                          std::span<const std::uint8_t> log,
                                          const std::string& path)
{
    std::unique_ptr<FileRun> run(
        new FileRun(decoder, host, path, std::make_unique<MemorySource>(log)));
    // A memory source is always treated as opened.
    run->Begin(true);
    return run;
}

FileRun::FileRun(TelemetryDecoder& decoder, RunHost& host, std::string path,
                 std::unique_ptr<LogSource> log)
    : decoder_(decoder), host_(host), path_(std::move(path)), log_(std::move(log))
{
}

// A run dropped before its end leaves the decoder without a callback into it.
FileRun::~FileRun()
{
    // End has already cleared the callback for an ended run, and a run that failed in Begin never
    // set it.
    if (!ended_) {
        decoder_.SetProgressCallback(nullptr, nullptr);
    }
}

std::uint64_t FileRun::BytesTotal() const { return log_->Size(); }

void FileRun::Begin(bool opened)
{
    if (!opened) {
        // The host then hears RunEnded only, with no LogOpened or RunStarted.
        EndWith(Failed(RunOutcome::CannotOpenLog, {}, log_->Error()));
        return;
    }
    host_.LogOpened();
    // The header is written up front only when writing is checked at the start.
    headerWritten_ = host_.WriteTlm();
    if (headerWritten_) {
        const std::string info = OutputPathsFor(path_).Info;
        if (!WriteSummaryHeader(info)) {
            // errno is read right after the failed write. Began stays false and the decoder is
            // never begun.
            EndWith(Failed(RunOutcome::CannotWrite, info, errno));
            return;
        }
    }
    decoder_.Begin();
    result_.Began = true;
    if (host_.WantsFrameProgress()) {
        decoder_.SetProgressCallback(&FileRun::OnFrame, this);
    }
    host_.RunStarted();
}

bool FileRun::Step(std::size_t maxBytes)
{
    if (ended_) {
        return false;
    }
    // A stop request takes effect at the next step, before any more bytes are pushed.
    if (stopRequested_) {
        return End(ScanEnd::Stopped);
    }
    // One block can take several steps, and block_ holds its unpushed rest between calls.
    if (block_.empty()) {
        block_ = log_->NextBlock();
        if (block_.empty()) {
            return EndOfBlocks();
        }
    }
    // A limit of 0 still pushes 1 byte. A limit of 4096 on a block of 1000 pushes 1000, and
    // kWholeBlock pushes the whole block.
    const std::size_t size = std::clamp<std::size_t>(maxBytes, 1, block_.size());
    const PushStatus status = decoder_.Push(block_.first(size));
    block_ = block_.subspan(size);
    bytesDone_ += size;
    ShowAddressOnce();
    return EndAfter(status);
}

bool FileRun::EndOfBlocks()
{
    // An empty block means either the end or a read failure. A failure ends the run without
    // calling Finish.
    if (log_->Failed()) {
        return End(ScanEnd::ReadError);
    }
    const PushStatus status = decoder_.Finish();
    // If Finish ends the run as TooLong or Cancelled, End has already run, so && skips
    // End(EndOfLog).
    return EndAfter(status) && End(ScanEnd::EndOfLog);
}

// True while the run goes on after a push that returned `status`.
bool FileRun::EndAfter(PushStatus status)
{
    switch (status) {
        case PushStatus::TooLong: return End(ScanEnd::TooLong);
        case PushStatus::Cancelled: return End(ScanEnd::Stopped);
        case PushStatus::Continue:
        // A full table shows at the end, through the decoder state's Truncated flag.
        case PushStatus::TableFull: break;  // a file run never stops there
    }
    return true;
}

bool FileRun::End(ScanEnd end)
{
    // The source is closed and the callback cleared on every kind of ending.
    log_->Close();
    decoder_.SetProgressCallback(nullptr, nullptr);
    ShowAddressOnce();
    // Counts are taken for stopped and failed endings too.
    result_.Counts = CountsOf(decoder_);
    switch (end) {
        case ScanEnd::TooLong: result_.Outcome = RunOutcome::NoKissFile; return EndWith(result_);
        case ScanEnd::ReadError:
            result_.Outcome = RunOutcome::CannotReadLog;
            result_.Error = log_->Error();
            return EndWith(result_);
        case ScanEnd::Stopped: result_.Outcome = RunOutcome::Stopped; return EndWith(result_);
        case ScanEnd::EndOfLog: break;
    }
    // Only reaching the end of the log marks the whole log as decoded.
    result_.LogDecoded = true;
    if (decoder_.State().Truncated) {
        result_.Outcome = RunOutcome::Truncated;
    }
    // WriteTlm is asked again here, so the box as it stands at the end decides whether files are
    // written.
    if (host_.WriteTlm()) {
        // A run that began unchecked has no summary header yet: it gets one
        // for this log, never the paths of an earlier log, whose files this
        // run's data must not replace.
        result_.Files = WriteEndOfRunFiles(decoder_.Store(), path_, host_.CallSign(),
                                           headerWritten_, AfterFailedHeader::Stop);
        if (!result_.Files.FailedPaths.empty()) {
            result_.Outcome = RunOutcome::CannotWrite;
            // FailedPaths lists the TLM file before the summary, so the TLM file is named when
            // both failed.
            result_.FailedPath = result_.Files.FailedPaths.front();
        }
    }
    return EndWith(result_);
}

bool FileRun::EndWith(RunResult result)
{
    result_ = std::move(result);
    ended_ = true;
    // The host hears the result once, and returning false ends the caller's Step loop.
    host_.RunEnded(result_);
    return false;
}

// The address box shows the status frames' addresses from the first one on.
void FileRun::ShowAddressOnce()
{
    // StatusFramesSeen is called at most once per run, at the first status frame counted.
    if (!addressShown_ && decoder_.Store().StatusFrameCount > 0) {
        host_.StatusFramesSeen();
        addressShown_ = true;
    }
}

bool FileRun::OnFrame(void* context, std::uint64_t bytesDone)
{
    // context is the FileRun that Begin registered. The host's answer is handed back to the
    // decoder.
    auto& run = *static_cast<FileRun*>(context);
    run.ShowAddressOnce();
    return run.host_.FrameDecoded(bytesDone, run.BytesTotal());
}

}  // namespace corvane
