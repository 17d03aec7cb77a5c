// SPDX-License-Identifier: GPL-3.0-or-later
// What the live tests share: a session host that keeps what a front end
// would show, the report a file run of a recording gives, and generated
// KISS streams with every kind of frame a TNC may pass on.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runs/live_loop.h"
#include "tests/support/kiss_log.h"

namespace corvane::testing {

// The whole decoded content of a store as one JSON text: counters, records,
// samples and sample timestamps.
std::string ReportOf(const TelemetryStore& store);

// ReportOf for a file run of `path` in a fresh decoder, as in a new process,
// its FENDs paired as `framing` pairs them.
std::string FileDecodeReport(const std::string& path, Framing framing = Framing::Paired);

// The records of a ReportOf text, each as the record line of a live run.
std::vector<std::string> RecordLinesOf(const std::string& report);

class CapturingHost final : public LiveLoopHost {
public:
    explicit CapturingHost(bool writeTlm = false) : writeTlm_(writeTlm) {}

    bool WriteTlm() const override { return writeTlm_; }
    std::string CallSign() const override { return "QX7ZB"; }
    void SessionStarted(const std::string& /*recordingPath*/) override { streamed.emplace_back(); }
    void RecordDecoded(const TelemetryStore& store, int record) override;
    void SessionEnded(const TelemetryStore& store, const LiveSessionResult& result) override;
    void RecordingFailed(const std::string& path, int error, std::int64_t atMs) override
    {
        failures.push_back({path, error, atMs});
    }
    void RecordingResumed(const RecordingGap& gap) override { gaps.push_back(gap); }

    struct Failure {
        std::string path;
        int error = 0;
        std::int64_t atMs = 0;
    };

    // One entry per session, in order.
    std::vector<std::vector<std::string>> streamed;
    std::vector<std::string> reports;
    std::vector<LiveSessionResult> results;
    std::vector<Failure> failures;
    std::vector<RecordingGap> gaps;

private:
    bool writeTlm_;
};

// A KISS stream of `frames` random frames: status frames (some short, some
// with 0xC0 and 0xDB in their fields), data frames of every channel, empty
// frames, frames of other stations, junk between frames, frames sharing a
// FEND, frames that leave an escape pending, and with `ownTimestamps`
// timestamp frames of a logger.
Bytes RandomStream(std::mt19937& random, int frames, bool ownTimestamps);

}  // namespace corvane::testing
