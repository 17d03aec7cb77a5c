// SPDX-License-Identifier: GPL-3.0-or-later
// A live session kept in the pass archive as it arrives: each part (each
// recording) is a pass, begun with its first record, written as often as
// it is handed over and at its end, and given its recording's SHA-256 when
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
    // Writes what the store gained; the caller keeps the pace, at least
    // once a second.
    void KeepNow(const TelemetryStore& store);
    // Writes the rest and gives the pass its recording's digest.
    void PartEnded(const TelemetryStore& store, const FramingCounts& framing);
    // A failure not told yet, once.
    std::optional<ArchiveError> TakeFailure();

private:
    void Write(const TelemetryStore& store);

    PassArchive& archive_;
    PassFacts facts_;
    std::optional<std::int64_t> pass_;
    PassProgress progress_;
    std::optional<ArchiveError> failure_;
    bool failureTold_ = false;
};

}  // namespace corvane
