// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/decode_run.h"

#include <limits>
#include <memory>

#include "decode/telemetry_decoder.h"
#include "model/telemetry_store.h"
#include "output/summary_file.h"
#include "output/tlm_file.h"
#include "runs/file_run.h"

namespace corvane {
namespace {

// Step clamps its limit to the current block's size, so this limit pushes a whole block at each
// step.
constexpr std::size_t kWholeBlock = std::numeric_limits<std::size_t>::max();

}  // namespace

RunCounts CountsOf(const TelemetryDecoder& decoder)
{
    const TelemetryStore& store = decoder.Store();
    RunCounts counts;
    counts.Frames = decoder.FrameCount();
    // The stream offset is the count of bytes pushed into the decoder so far.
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
    // headerReady says whether the summary file has its header, from the run's start or written
    // just now. Averages are written only after a header.
    bool headerReady = headerWritten;
    if (!headerWritten) {
        headerReady = WriteSummaryHeader(files.Paths.Info);
        // With Stop, only the Info path is listed as failed, and neither the TLM file nor the
        // averages are written. With WriteTlm, the TLM file follows anyway.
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
    // Without a header, a default-constructed result is used and no averages are written.
    const SummaryAverages summary =
        headerReady ? WriteSummaryAverages(store, files.Paths.Info) : SummaryAverages{};
    files.Averages = summary.Averages;
    if (!summary.Written) {
        files.FailedPaths.push_back(files.Paths.Info);
    }
    return files;
}

// The whole log in one go: a step is the source's block.
RunResult DecodeLogFile(TelemetryDecoder& decoder, RunHost& host, const std::string& path)
{
    const std::unique_ptr<FileRun> run = FileRun::OfFile(decoder, host, path);
    // Step does all the work and returns false once the run has ended, so the loop body is empty.
    while (run->Step(kWholeBlock)) {
    }
    return run->Result();
}

RunResult DecodeLogBytes(TelemetryDecoder& decoder, RunHost& host,
                         std::span<const std::uint8_t> log, const std::string& path)
{
    const std::unique_ptr<FileRun> run = FileRun::OfBytes(decoder, host, log, path);
    while (run->Step(kWholeBlock)) {
    }
    return run->Result();
}

}  // namespace corvane
