// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/live_pass_keeper.h"

#include <filesystem>

#include "archive/sha256.h"
#include "model/cp1252.h"
#include "model/telemetry_store.h"

namespace corvane {
LivePassKeeper::LivePassKeeper(PassArchive& archive, const std::string& callSign)
    : archive_(archive)
{
    // The call sign is converted to UTF-8 once, here, and every pass this keeper begins carries it
    // in its facts.
    facts_.Station = Cp1252ToUtf8(callSign);
}

void LivePassKeeper::PartStarted(const std::string& recordingPath)
{
    std::error_code ignored;
    // The error_code overload keeps a bad path from throwing; the path becomes the pass's log path
    // and is hashed at the part's end.
    facts_.LogPath = std::filesystem::absolute(recordingPath, ignored).lexically_normal().string();
    facts_.Sha256 = PendingDigest(facts_.LogPath);
    facts_.SkippedBytes = 0;
    facts_.SkippedRoomForFrame = false;
    // Forgetting the pass makes the next Write begin a new one, so each part gets its own pass.
    pass_.reset();
    progress_ = {};
}

void LivePassKeeper::KeepNow(const TelemetryStore& store)
{
    if (store.RecordCount > 0) {
        Write(store);
    }
}

void LivePassKeeper::PartEnded(const TelemetryStore& store, const FramingCounts& framing)
{
    // A part that decoded no record and began no pass leaves no trace in the archive.
    if (store.RecordCount == 0 && !pass_) {
        return;
    }
    facts_.SkippedBytes = framing.SkippedBytes;
    facts_.SkippedRoomForFrame = framing.SkippedRoomForFrame;
    Write(store);
    // BeginPass may have failed, leaving no pass to finish.
    if (!pass_) {
        return;
    }
    // When the recording cannot be hashed, the pass is left unfinished and no failure is stored.
    if (const auto digest = FileSha256Hex(facts_.LogPath)) {
        try {
            archive_.FinishPass(*pass_, *digest);
        } catch (const ArchiveError& failure) {
            failure_ = failure;
        }
    }
}

void LivePassKeeper::Write(const TelemetryStore& store)
{
    try {
        if (!pass_) {
            pass_ = archive_.BeginPass(store, facts_);
        }
        archive_.AppendToPass(*pass_, store, facts_, progress_);
    } catch (const ArchiveError& failure) {
        failure_ = failure;
    }
}

std::optional<ArchiveError> LivePassKeeper::TakeFailure()
{
    // failureTold_ is never cleared, so a keeper reports at most one failure; later ones only
    // replace the stored value.
    if (!failure_ || failureTold_) {
        return std::nullopt;
    }
    failureTold_ = true;
    return failure_;
}

}  // namespace corvane
