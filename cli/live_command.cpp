// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/live_command.h"

#include <cmath>
#include <csignal>
#include <memory>
#include <ostream>
#include <string>

#include "cli/batch_command.h"
#include "cli/json_report.h"
#include "cli/statistics_text.h"
#include "model/telemetry_store.h"
#include "output/cp1252.h"
#include "runs/byte_source.h"
#include "runs/live_source.h"
#include "runs/run_texts.h"

namespace corvane {
namespace {

volatile std::sig_atomic_t stopSignalled = 0;

extern "C" void OnStopSignal(int /*signal*/) { stopSignalled = 1; }

// SIGINT and SIGTERM end the session cleanly; the handlers before are put
// back afterwards. No SA_RESTART: a signal also ends the wait it arrives in.
class StopSignals {
public:
    StopSignals()
    {
        stopSignalled = 0;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &savedInt_);
        ::sigaction(SIGTERM, &action, &savedTerm_);
    }
    ~StopSignals()
    {
        ::sigaction(SIGINT, &savedInt_, nullptr);
        ::sigaction(SIGTERM, &savedTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static bool Signalled() { return stopSignalled != 0; }

private:
    struct sigaction savedInt_ {};
    struct sigaction savedTerm_ {};
};

// Prints each record as it is decoded and each session's report as it ends;
// errors go to `err` as they happen.
class LiveCommandHost final : public LiveLoopHost {
public:
    LiveCommandHost(const LiveCommandOptions& options, const ByteSource& source, std::ostream& out,
                    std::ostream& err)
        : options_(options), source_(source), out_(out), err_(err)
    {
    }

    bool WriteTlm() const override { return options_.WriteTlm; }
    std::string CallSign() const override { return options_.CallSign; }
    bool StopRequested() const override { return StopSignals::Signalled(); }

    void RecordDecoded(const TelemetryStore& store, int record) override
    {
        if (options_.Json) {
            out_ << JsonRecordLine(store, record) << '\n';
            return;
        }
        const FrameRecord& r = store.Records[static_cast<std::size_t>(record)];
        out_ << record << '\t' << Cp1252ToUtf8(store.Text(r.Timestamp)) << '\t' << HexLineText(r)
             << '\n';
    }

    void BlockDone() override { out_.flush(); }

    void SessionEnded(const TelemetryStore& store, const LiveSessionResult& result) override
    {
        for (const std::string& path : result.FailedPaths) {
            err_ << "corvane-decode: " << CannotWriteText(path) << '\n';
        }
        ReportDroppedFrames(result);
        if (options_.Json) {
            const std::string address = !result.AllWritten()
                                            ? CannotWriteText(result.FailedPaths.front())
                                        : store.StatusFrameCount > 0 ? kStatusAddressText
                                                                     : "";
            WriteJsonSessionReport(out_, store, result.RecordingPath, result.AllWritten(), address,
                                   result.Live);
            out_ << '\n';
        } else {
            PrintStatistics(out_, store, result.RecordingPath, result.Live.Framing, &result.Live);
        }
        out_.flush();
    }

    void Connected() override
    {
        if (lostSince_) {
            err_ << "corvane-decode: " << source_.Name() << ": connected again\n";
        }
        lostSince_ = false;
    }

    void Disconnected(std::string_view reason) override
    {
        if (!lostSince_) {
            err_ << "corvane-decode: " << source_.Name() << ": " << reason << "; trying again\n";
        }
        lostSince_ = true;
    }

private:
    // Frames the session received but could not decode, for the operator.
    void ReportDroppedFrames(const LiveSessionResult& result)
    {
        const FramingCounts& framing = result.Live.Framing;
        if (framing.CutFrames > 0 || framing.TooLongFrames > 0) {
            err_ << "corvane-decode: " << result.RecordingPath << ": dropped " << framing.CutFrames
                 << " frame(s) cut off by the link, " << framing.TooLongFrames
                 << " frame(s) longer than 512 positions\n";
        }
    }

    const LiveCommandOptions& options_;
    const ByteSource& source_;
    std::ostream& out_;
    std::ostream& err_;
    bool lostSince_ = false;
};

}  // namespace

std::optional<double> ParseSeconds(std::string_view text)
{
    try {
        std::size_t used = 0;
        const std::string copy(text);
        const double seconds = std::stod(copy, &used);
        if (used == copy.size() && std::isfinite(seconds) && seconds > 0) {
            return seconds;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

int RunLiveCommand(const LiveCommandOptions& options, std::ostream& out, std::ostream& err)
{
    const std::unique_ptr<ByteSource> source = MakeLiveSource(options.Source, options.Serial);
    if (!source) {
        err << "corvane-decode: --live needs tcp:HOST:PORT, serial:DEVICE[:BAUD], follow:FILE "
               "or -, not "
            << options.Source << '\n';
        return kExitUsage;
    }
    const StopSignals signals;
    LiveCommandHost host(options, *source, out, err);
    const LiveRunResult result = RunLive(*source, host, options.Loop);
    if (!result.SourceReached) {
        err << "corvane-decode: " << source->Name() << " was never reached\n";
        return kExitRunFailed;
    }
    return result.AllWritten ? kExitAllComplete : kExitRunFailed;
}

}  // namespace corvane
