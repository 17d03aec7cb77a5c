// SPDX-License-Identifier: GPL-3.0-or-later
// Frames shared with the community's telemetry servers: the decode hands
// each frame over (Offer, which never waits for the network), and one
// worker thread per server spools it on disk and posts it, oldest first,
// at most ten a second, trying a server that fails again after 1, 2, 4 ...
// 300 s. What waits in a server's spool from an earlier run or from the
// window goes first. The front ends read how each server stands and turn
// it into words.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runs/sids_form.h"
#include "runs/sids_poster.h"

namespace corvane {

struct FrameVerdict;
struct TelemetryStore;

inline constexpr std::uint64_t kDefaultSpoolLimitMb = 100;
inline constexpr std::uint64_t kBytesPerMb = 1024 * 1024;

struct SharingSettings {
    std::vector<std::string> Servers;  // URLs
    StationIdentity Station;
    std::string SatelliteCall;  // frames from this call go
    std::uint64_t SpoolLimitBytes = kDefaultSpoolLimitMb * kBytesPerMb;
    std::optional<std::string> CaFile;  // trusted beside the system's CAs
    std::string SpoolFolder;            // where the servers' spools are
};

// How one server stands.
struct ServerShare {
    std::string Url;
    bool SpoolUsable = true;    // false: its spool could not be opened
    std::uint64_t Posted = 0;   // taken by the server during this run
    std::uint64_t Refused = 0;  // refused for good during this run
    std::uint64_t Dropped = 0;  // dropped past the spool's bound, or faster than the disk
    std::uint64_t Waiting = 0;  // in the spool (or on the way to it)
    PostFailure LastFailure = PostFailure::None;  // of the latest try, None after a success
    long LastStatus = 0;
    std::string LastText;     // the latest failure's or refusal's text
    std::string LastRefusal;  // the latest refusal's text
    long LastRefusalStatus = 0;
    std::optional<std::int64_t> NextTryMs;  // Unix ms, while waiting after a failure
};

// What became of an offered frame.
enum class ShareOffer { Shared, NotShared, WithoutTime };

class FrameSharing {
public:
    explicit FrameSharing(SharingSettings settings);
    ~FrameSharing();
    FrameSharing(const FrameSharing&) = delete;
    FrameSharing& operator=(const FrameSharing&) = delete;

    // The decoder's frame, dated by `instantMs` (nothing: no time known).
    // Any one thread may offer frames while another reads the counts.
    ShareOffer Offer(const FrameVerdict& verdict, std::optional<std::int64_t> instantMs);
    // The frame dated by the store's timestamp current when it was decoded.
    ShareOffer Offer(const TelemetryStore& store, const FrameVerdict& verdict);

    // Waits until nothing waits for any server, or `limit` has passed.
    void WaitUntilSent(std::chrono::milliseconds limit);
    // Ends the posts under way and the workers; what waits stays spooled.
    void Stop();

    std::vector<ServerShare> Servers() const;
    std::uint64_t WithoutTime() const { return withoutTime_; }

private:
    class Worker;
    struct OfferedFrame;
    SharingSettings settings_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::atomic<std::uint64_t> withoutTime_ = 0;
};

}  // namespace corvane
