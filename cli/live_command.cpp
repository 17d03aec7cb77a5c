// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/live_command.h"

#include <array>
#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "cli/alarm_texts.h"
#include "cli/archive_texts.h"
#include "cli/batch_command.h"
#include "cli/frame_report.h"
#include "cli/json_report.h"
#include "cli/share_options.h"
#include "cli/statistics_text.h"
#include "decode/frame_verdict.h"
#include "io/byte_source.h"
#include "io/live_source.h"
#include "model/cp1252.h"
#include "model/telemetry_store.h"
#include "model/timestamp_text.h"
#include "runs/background_archive.h"
#include "runs/limit_alarms.h"
#include "runs/live_arguments.h"
#include "runs/run_texts.h"

namespace corvane {
namespace {

// Converts the host's millisecond clock values to seconds, and seconds options to milliseconds.
constexpr std::int64_t kMsPerSecond = 1000;
constexpr const char* kProgram = "corvane-decode: ";

// A signal handler may portably write only a volatile sig_atomic_t, so the handler sets this flag
// and the loop polls it through StopSignals::Signalled().
volatile std::sig_atomic_t stopSignalled = 0;

// C linkage, because sigaction calls the handler as a C function.
extern "C" void OnStopSignal(int /*signal*/) { stopSignalled = 1; }

// SIGINT, SIGTERM and SIGHUP end the session cleanly. SIGPIPE and SIGXFSZ
// are ignored: a reader of the output that goes away, or a file-size limit,
// fails the write instead of killing the process before its files are
// written. The handlers before are put back afterwards. No SA_RESTART: a
// signal also ends the wait it arrives in.
class StopSignals {
public:
    StopSignals()
    {
        // Cleared on each construction, so a signal caught by an earlier run does not stop this
        // one at once.
        stopSignalled = 0;
        // sa_flags stays zero, so SA_RESTART is not set: a blocking call interrupted by a stop
        // signal returns EINTR, and the loop gets to check Signalled().
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t s = 0; s < kStopSignals.size(); ++s) {
            ::sigaction(kStopSignals[s], &action, &saved_[s]);
        }
        // SIGPIPE and SIGXFSZ are set to SIG_IGN, so a write to a closed pipe or past the
        // file-size limit fails with an error that the stream records, and the process does not
        // die.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (std::size_t s = 0; s < kIgnoredSignals.size(); ++s) {
            ::sigaction(kIgnoredSignals[s], &ignore, &savedIgnored_[s]);
        }
    }
    // Restores each signal's disposition from what the constructor saved, so code running after
    // the live command sees the handlers it had before.
    ~StopSignals()
    {
        for (std::size_t s = 0; s < kStopSignals.size(); ++s) {
            ::sigaction(kStopSignals[s], &saved_[s], nullptr);
        }
        for (std::size_t s = 0; s < kIgnoredSignals.size(); ++s) {
            ::sigaction(kIgnoredSignals[s], &savedIgnored_[s], nullptr);
        }
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static bool Signalled() { return stopSignalled != 0; }

private:
    static constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};
    static constexpr std::array<int, 2> kIgnoredSignals = {SIGPIPE, SIGXFSZ};
    std::array<struct sigaction, kStopSignals.size()> saved_{};
    std::array<struct sigaction, kIgnoredSignals.size()> savedIgnored_{};
};

// Uses the default strict dump, while JsonStatusLine passes error_handler_t::replace; the text
// here comes only from IsoUtcText.
std::string JsonGapLine(const RecordingGap& gap)
{
    const nlohmann::ordered_json line{
        {"gap", {{"from", IsoUtcText(gap.FromMs, true)}, {"to", IsoUtcText(gap.ToMs, true)}}}};
    return line.dump();
}

std::string_view StateText(LinkState state)
{
    switch (state) {
        case LinkState::Connecting: return "connecting";
        case LinkState::Connected: return "connected";
        case LinkState::Reconnecting: return "reconnecting";
    }
    // Reached only for a value outside the three enumerators, and gives an empty state text.
    return {};
}

std::optional<double> FrameAgeSeconds(const SessionHealth& health, std::int64_t nowMs)
{
    if (!health.LastFrameMs) {
        return std::nullopt;
    }
    // For example, nowMs 1012345 and LastFrameMs 1000000 give 12345 ms, or 12.345 s.
    return static_cast<double>(nowMs - *health.LastFrameMs) / kMsPerSecond;
}

std::string JsonStatusLine(LinkState state, const std::string& peer, const SessionHealth& health,
                           std::int64_t nowMs)
{
    nlohmann::ordered_json status{
        {"state", StateText(state)}, {"peer", peer},
        {"bytes", health.Bytes},     {"frames", health.Frames},
        {"records", health.Records}, {"last_frame_age_s", nullptr},
        {"recording", nullptr},
    };
    if (const auto age = FrameAgeSeconds(health, nowMs)) {
        // Rounds to tenths: 12.345 becomes 123.45, then 123, then 12.3.
        status["last_frame_age_s"] = std::round(*age * 10) / 10;
    }
    // A recording path that keeps failing is reported as null, the same as no recording.
    if (!health.RecordingPath.empty() && !health.RecordingFails) {
        status["recording"] = health.RecordingPath;
    }
    // The replace handler turns invalid UTF-8 in the peer name or the recording path into U+FFFD
    // rather than making dump throw.
    return nlohmann::ordered_json{{"status", std::move(status)}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string StatusText(LinkState state, const std::string& peer, const SessionHealth& health,
                       std::int64_t nowMs)
{
    std::string text = "status: " + std::string(StateText(state)) + " " + peer + ", " +
                       std::to_string(health.Bytes) + " bytes, " + std::to_string(health.Frames) +
                       " frames, " + std::to_string(health.Records) + " records, ";
    if (const auto age = FrameAgeSeconds(health, nowMs)) {
        // The cast drops the fraction, so 12.9 s shows as "12 s ago".
        text += "last frame " + std::to_string(static_cast<std::int64_t>(*age)) + " s ago, ";
    } else {
        text += "no frame yet, ";
    }
    if (health.RecordingPath.empty()) {
        text += "no recording yet";
    } else {
        text +=
            (health.RecordingFails ? "not recording to " : "recording to ") + health.RecordingPath;
    }
    return text;
}

std::string_view SourceChangeText(SourceChange change)
{
    switch (change) {
        case SourceChange::Truncated: return "was truncated; decoding it again from its start";
        case SourceChange::Replaced:
            return "was replaced by another file; decoding that from its start";
        case SourceChange::Deleted: return "was deleted; what it held is still read";
        case SourceChange::None: break;
    }
    // Gets SourceChange::None, which has no text to print.
    return {};
}

// Prints each record (and frame) as it is decoded and each session's report
// as it ends; what goes wrong goes to `err` as it happens, each line
// stamped with its UTC time.
class LiveCommandHost final : public LiveLoopHost {
public:
    // The options, source and streams are held by reference and must outlive the host;
    // RunLiveCommand keeps them for the whole run.
    LiveCommandHost(const LiveCommandOptions& options, const ByteSource& source, std::ostream& out,
                    std::ostream& err)
        : options_(options),
          source_(source),
          out_(out),
          err_(err),
          stale_(static_cast<std::int64_t>(options.Loop.StaleAfterSeconds * kMsPerSecond))
    {
        if (options.OnLimit) {
            // Alarm programs can only start when --on-limit named one; every later use of alarms_
            // checks this optional first.
            alarms_.emplace(*options.OnLimit);
        }
    }

    void Watch(const LiveSession& session) { session_ = &session; }
    // Each part goes into the archive at `location` as it arrives, written
    // by a thread of its own: the decode never waits for the archive.
    void KeepIn(const std::string& location)
    {
        // The callback runs on the archive's own thread, so failures are only queued under the
        // mutex here and printed from the decode thread by ReportArchiveFailures.
        archive_.emplace(location, [this](const BackgroundArchiveReport& report) {
            if (report.Failure) {
                const std::lock_guard lock(failuresMutex_);
                failures_.push_back(*report.Failure);
            }
        });
    }
    // Waits until everything handed to the archive is written.
    void FinishArchive()
    {
        if (archive_) {
            // WaitIdle comes first, so failures from the last queued writes are in failures_
            // before they are reported.
            archive_->WaitIdle();
            ReportArchiveFailures();
        }
    }
    // The archive failed at some point: the exit status tells.
    bool ArchiveFailed() const { return archiveFailed_; }
    void ReportFrames(FrameReport& frames) { frames_ = &frames; }
    void ShareWith(FrameSharing& sharing) { sharing_ = &sharing; }

    // A line on stderr, stamped with the time.
    std::ostream& Say()
    {
        // Begins each stderr line with a local-format UTC time and the program name; callers
        // finish the line and end it with '\n'.
        err_ << IsoUtcText(NowUnixMs(), false) << ' ' << kProgram;
        return err_;
    }

    // True once the failbit or badbit is set on standard output, for example after a write to a
    // closed pipe fails.
    bool OutputFailed() const { return !out_; }

    bool WriteTlm() const override { return options_.WriteTlm; }
    std::string CallSign() const override { return options_.CallSign; }
    // A report nobody can read is no reason to go on.
    bool StopRequested() const override { return StopSignals::Signalled() || OutputFailed(); }

    void SessionStarted(const std::string& recordingPath) override
    {
        // LimitEvents is indexed per part, so the count of events already reported starts again at
        // zero.
        eventsSeen_ = 0;
        if (archive_) {
            archive_->LivePartStarted(recordingPath, options_.CallSign);
        }
        if (frames_ != nullptr) {
            frames_->LogStarted();
        }
    }

    void FrameDecoded(const TelemetryStore& store, const FrameVerdict& verdict) override
    {
        if (frames_ != nullptr) {
            frames_->Report(store, verdict);
        }
        if (sharing_ != nullptr) {
            sharing_->Offer(store, verdict);
        }
        // Only frames carrying data, and not those flagged kFactTableFull, mark their channel as
        // freshly sampled for the stale check.
        if ((verdict.Facts & kFactData) != 0 && (verdict.Facts & kFactTableFull) == 0) {
            stale_.Sampled(verdict.Channel, NowUnixMs());
        }
        ReportNewLimitEvents(store);
    }

    void RecordDecoded(const TelemetryStore& store, int record) override
    {
        // The store goes to the archive before the record is printed, whichever output format is
        // in use.
        KeepInArchive(store);
        if (options_.Json) {
            out_ << JsonRecordLine(store, record) << '\n';
            return;
        }
        // The int record index is cast to size_t to index the store's records.
        const FrameRecord& r = store.Records[static_cast<std::size_t>(record)];
        out_ << record << '\t' << Cp1252ToUtf8(store.Text(r.Timestamp)) << '\t' << HexLineText(r)
             << '\n';
    }

    // Output is flushed once per decoded block instead of after every record line.
    void BlockDone() override { out_.flush(); }

    void RecordingFailed(const std::string& path, int error, std::int64_t /*atMs*/) override
    {
        Say() << CannotWriteText(path) << ": " << std::strerror(error)
              << "; decoding goes on, writing is tried again every "
              << kRecordingRetryMs / kMsPerSecond << " s\n";
    }

    void RecordingResumed(const RecordingGap& gap) override
    {
        Say() << "recording again in " << gap.ResumedPath << "; nothing was recorded from "
              << IsoUtcText(gap.FromMs, true) << " to " << IsoUtcText(gap.ToMs, true) << '\n';
        if (options_.Json) {
            out_ << JsonGapLine(gap) << '\n';
        }
    }

    void SessionEnded(const TelemetryStore& store, const LiveSessionResult& result) override
    {
        for (const std::string& path : result.FailedPaths) {
            Say() << CannotWriteText(path) << '\n';
        }
        ReportDroppedFrames(result);
        if (archive_) {
            // The archive thread gets its own copy of the store, because the caller's store is
            // only borrowed for this call.
            archive_->LivePartEnded(std::make_shared<TelemetryStore>(store), result.Live.Framing);
            ReportArchiveFailures();
        }
        if (options_.Json) {
            // If a file was not written, the address field carries the first failed path's text;
            // otherwise it is kStatusAddressText when status frames were seen, or empty.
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
        // Only a reconnect after a loss is announced; the first connection is silent.
        if (lost_) {
            Say() << source_.Name() << ": connected again\n";
        }
        lost_ = false;
    }

    void Disconnected(std::string_view reason) override
    {
        lost_ = true;
        // Kept for the next RetryScheduled line and, at the end of the run, for the message about
        // an unusable source.
        reason_ = reason;
    }

    void RetryScheduled(int delayMs) override
    {
        Say() << source_.Name() << ": " << reason_ << "; trying again in "
              << SecondsText(delayMs / static_cast<double>(kMsPerSecond)) << " s\n";
    }

    void LinkSilent() override
    {
        lost_ = true;
        Say() << source_.Name() << ": no byte for "
              << SecondsText(*options_.Loop.ReconnectAfterSeconds) << " s; reconnecting\n";
    }

    void SourceChanged(SourceChange change) override
    {
        Say() << source_.Name() << ' ' << SourceChangeText(change) << '\n';
    }

    void Tick() override
    {
        ReportAlarmStartError();
        // Nothing is checked until Watch has given the host a session.
        if (session_ == nullptr) {
            return;
        }
        // Each tick also hands the current store to the archive, not only each decoded record.
        KeepInArchive(session_->Store());
        ReportArchiveFailures();
        for (const StaleChannel& stale : stale_.BecameStale(NowUnixMs())) {
            Say() << StaleChannelText(session_->Store(), stale) << '\n';
            if (options_.Json) {
                out_ << JsonStaleLine(stale) << '\n';
                out_.flush();
            }
        }
    }

    // Waits for the alarm programs still running, and says how they went.
    void FinishAlarms()
    {
        if (!alarms_) {
            return;
        }
        alarms_->WaitForAll();
        ReportAlarmStartError();
        // An empty text means no alarm program failed.
        if (const std::string failed = AlarmFailuresText(alarms_->Program(), alarms_->Counts());
            !failed.empty()) {
            Say() << failed << '\n';
        }
    }

    void StatusDue(LinkState state) override
    {
        if (session_ == nullptr) {
            return;
        }
        // One health snapshot and one clock reading feed both the stderr line and the JSON line,
        // so the two agree.
        const SessionHealth health = session_->Health();
        const std::int64_t now = NowUnixMs();
        Say() << StatusText(state, source_.Name(), health, now) << '\n';
        if (options_.Json) {
            out_ << JsonStatusLine(state, source_.Name(), health, now) << '\n';
            out_.flush();
        }
    }

    const std::string& LastReason() const { return reason_; }

private:
    // Each limit event once, as the frame that completed it is decoded.
    void ReportNewLimitEvents(const TelemetryStore& store)
    {
        // Continues from the last event reported, so each event is printed, written as JSON and
        // raised once, even when one frame completes several.
        for (; eventsSeen_ < store.LimitEvents.size(); ++eventsSeen_) {
            const LimitEvent& event = store.LimitEvents[eventsSeen_];
            Say() << LimitEventText(store, event) << '\n';
            if (options_.Json) {
                out_ << JsonLimitEventLine(store, event) << '\n';
            }
            if (alarms_) {
                alarms_->Raise(store, event);
            }
        }
    }

    void KeepInArchive(const TelemetryStore& store)
    {
        if (archive_) {
            archive_->KeepLive(store);
        }
    }

    void ReportArchiveFailures()
    {
        std::vector<ArchiveError> failures;
        {
            const std::lock_guard lock(failuresMutex_);
            // The queue is swapped out under the lock so that printing, which can block on stderr,
            // happens without holding the lock.
            failures.swap(failures_);
        }
        for (const ArchiveError& failure : failures) {
            // Never reset, so a single archive failure at any point makes the run's exit status 1.
            archiveFailed_ = true;
            Say() << ArchiveErrorText(*options_.Archive, failure)
                  << "; decoding and recording go on\n";
        }
    }

    void ReportAlarmStartError()
    {
        if (!alarms_) {
            return;
        }
        // TakeStartError hands over a pending start error, which is printed once here.
        if (const auto error = alarms_->TakeStartError()) {
            Say() << AlarmStartErrorText(alarms_->Program(), *error) << '\n';
        }
    }

    // Frames the session received but could not decode, for the operator.
    void ReportDroppedFrames(const LiveSessionResult& result)
    {
        const FramingCounts& framing = result.Live.Framing;
        // Prints nothing when both counts are zero.
        if (framing.CutFrames > 0 || framing.TooLongFrames > 0) {
            Say() << result.RecordingPath << ": dropped " << framing.CutFrames
                  << " frame(s) cut off by the link, " << framing.TooLongFrames
                  << " frame(s) longer than 512 positions\n";
        }
    }

    const LiveCommandOptions& options_;
    const ByteSource& source_;
    std::ostream& out_;
    std::ostream& err_;
    // Set by Watch; Tick and StatusDue do nothing while it is null.
    const LiveSession* session_ = nullptr;
    FrameReport* frames_ = nullptr;
    FrameSharing* sharing_ = nullptr;
    StaleChannels stale_;
    std::optional<LimitAlarms> alarms_;
    std::optional<BackgroundArchive> archive_;
    std::mutex failuresMutex_;
    std::vector<ArchiveError> failures_;
    bool archiveFailed_ = false;
    std::size_t eventsSeen_ = 0;  // of the part under way
    bool lost_ = false;
    std::string reason_;
};

}  // namespace

int RunLiveCommand(const LiveCommandOptions& options, std::ostream& out, std::ostream& err)
{
    // The signal handlers are installed after the source is made and before the host and session
    // exist, and they are restored only when the function returns.
    const std::unique_ptr<ByteSource> source = MakeLiveSource(options.Source);
    const StopSignals signals;
    LiveCommandHost host(options, *source, out, err);
    std::optional<FrameReport> frames;
    if (options.Frames || options.PcapPath) {
        // A FrameReport is needed for either --frames or a capture file; with only a capture file
        // it gets no stream to print to.
        frames.emplace(options.Frames ? &out : nullptr);
        if (options.PcapPath && !frames->OpenCapture(*options.PcapPath)) {
            host.Say() << CannotWriteText(*options.PcapPath) << '\n';
            // The run stops before any session when the capture file cannot be opened.
            return kExitRunFailed;
        }
        host.ReportFrames(*frames);
    }
    // The session goes on without an archive it cannot open or write: the
    // recording holds everything, to be imported later.
    if (options.Archive) {
        host.KeepIn(*options.Archive);
    }
    std::optional<FrameSharing> sharing;
    if (options.Sharing) {
        // emplace returns the new FrameSharing, whose address the host keeps for FrameDecoded.
        host.ShareWith(sharing.emplace(*options.Sharing));
    }
    bool allWritten = true;
    LiveFeedResult result;
    {
        SessionPlace place = PlaceFor(*source, options.Loop);
        place.Definition = options.Definition;
        LiveSession session(host, std::move(place), NowUnixMs());
        host.Watch(session);
        // Returns when the feed ends or StopRequested turns true, whether from a signal or from
        // failed output.
        result = RunLiveFeed(*source, session, host, options.Loop);
        allWritten = session.AllWritten();
    }
    // The alarm programs are waited for first, then the archive writes, then the servers, so each
    // has had its full chance before the exit status is decided.
    host.FinishAlarms();
    host.FinishArchive();
    // Its lines, as every line of a session, start with the time.
    const std::string speaker = IsoUtcText(NowUnixMs(), false) + " corvane-decode";
    if (sharing &&
        FinishSharing(*sharing, options.ShareWaitSeconds, speaker, options.Json, out, err)) {
        allWritten = false;
    }
    // frames is always engaged here, because PcapPath alone was enough to create it.
    if (options.PcapPath && !frames->CloseCapture()) {
        host.Say() << CannotWriteText(*options.PcapPath) << '\n';
        allWritten = false;
    }
    out.flush();
    // Checked after the last flush, so a write failure at the very end still gives exit status 1.
    if (host.OutputFailed()) {
        host.Say() << "cannot write the report to standard output\n";
        return kExitRunFailed;
    }
    if (result.SourceUnusable) {
        host.Say() << source->Name() << ": " << host.LastReason() << '\n';
        return kExitRunFailed;
    }
    if (!result.SourceReached) {
        host.Say() << source->Name() << " was never reached\n";
        return kExitRunFailed;
    }
    // 0 only when every file and capture was written, the sharing succeeded and the archive never
    // failed.
    return allWritten && !host.ArchiveFailed() ? kExitAllComplete : kExitRunFailed;
}

}  // namespace corvane
