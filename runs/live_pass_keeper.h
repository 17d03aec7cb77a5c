// SPDX-License-Identifier: GPL-3.0-or-later
// A live session kept in the pass archive as it arrives: each part (each
// recording) is a pass, begun with its first record, written at least
// once a second and at its end, and given its recording's SHA-256 when
// the part ends. A failure of the archive never stops the session: it is
// told once and writing is tried again a second later.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive/pass_archive.h"
#include "decode/resync_framer.h"

namespace corvane {

struct TelemetryStore;

class LivePassKeeper {
public:
    // `callSign` is Windows-1252, as the TLM rows have it.
    LivePassKeeper(PassArchive& archive, const std::string& callSign);

    void PartStarted(const std::string& recordingPath);
    // Writes what the store gained when a second has passed since the
    // last write (`nowMs`, Unix ms); call after records and now and then.
    void Keep(const TelemetryStore& store, std::int64_t nowMs);
    // Writes the rest and gives the pass its recording's digest.
    void PartEnded(const TelemetryStore& store, const FramingCounts& framing);
    // A failure not told yet, once.
    std::optional<ArchiveError> TakeFailure();

private:
    void Write(const TelemetryStore& store);

    static constexpr std::int64_t kWriteEveryMs = 1000;

    PassArchive& archive_;
    PassFacts facts_;
    std::optional<std::int64_t> pass_;
    PassProgress progress_;
    std::int64_t lastWriteMs_ = 0;
    std::optional<ArchiveError> failure_;
    bool failureTold_ = false;
};

}  // namespace corvane
