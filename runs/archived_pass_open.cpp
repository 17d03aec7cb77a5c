// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/archived_pass_open.h"

#include "archive/sha256.h"

namespace corvane {

OpenedPass OpenArchivedPass(PassArchive& archive, std::int64_t id, TelemetryDecoder& decoder)
{
    OpenedPass opened;
    const std::optional<ArchivedPass> pass = archive.LoadPass(id);
    if (!pass) {
        // With no stored pass, the tables are cleared and the outcome is NoSuchPass.
        decoder.ClearTables();
        opened.Outcome = PassOpenOutcome::NoSuchPass;
        return opened;
    }
    // These fields are copied before the restore, so a pass that does not fit still reports its
    // log, station and framing counts.
    opened.LogPath = pass->LogPath;
    opened.Station = pass->Station;
    opened.Complete = pass->Complete;
    opened.Framing.SkippedBytes = pass->SkippedBytes;
    opened.Framing.SkippedRoomForFrame = pass->SkippedRoomForFrame;
    if (decoder.Restore(*pass) != RestoreOutcome::Restored) {
        opened.Outcome = PassOpenOutcome::DoesNotFit;
        return opened;
    }
    // The hash is compared only after a successful restore; it tells whether the log file still
    // holds the content that was archived.
    opened.LogUnchanged = FileSha256Hex(pass->LogPath) == pass->Sha256;
    return opened;
}

}  // namespace corvane
