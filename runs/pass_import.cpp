// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/pass_import.h"

#include <filesystem>

#include "archive/sha256.h"
#include "model/cp1252.h"

namespace corvane {

// Only LogDecoded decides, so a truncated run still gives a pass.
bool GivesAPass(const RunResult& run) { return run.LogDecoded; }

std::optional<ImportResult> ImportDecodedLog(PassArchive& archive, const TelemetryStore& store,
                                             const std::string& logPath,
                                             const std::string& callSign, const RunResult& run)
{
    if (!GivesAPass(run)) {
        return std::nullopt;
    }
    // The log is hashed again from disk after decoding. A file that cannot be read now throws
    // rather than returning nullopt.
    const auto sha256 = FileSha256Hex(logPath);
    if (!sha256) {
        throw ArchiveError(ArchiveProblem::Failed, "cannot read " + logPath + " again");
    }
    std::error_code ignored;
    PassFacts facts;
    // lexically_normal drops "." and ".." without touching the file system.
    facts.LogPath = std::filesystem::absolute(logPath, ignored).lexically_normal().string();
    facts.Sha256 = *sha256;
    facts.Station = Cp1252ToUtf8(callSign);
    // A run cut short by a full table is imported but marked incomplete.
    facts.Complete = run.Outcome != RunOutcome::Truncated;
    facts.SkippedBytes = run.Counts.Framing.SkippedBytes;
    facts.SkippedRoomForFrame = run.Counts.Framing.SkippedRoomForFrame;
    return archive.Import(store, facts);
}

}  // namespace corvane
