// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/archive_batch.h"

#include <ostream>

#include "cli/archive_texts.h"
#include "runs/pass_import.h"

namespace corvane {
// Every line starts with the program's name and ": ".
std::ostream& ArchiveBatch::Say() const { return err_ << program_ << ": "; }

bool ArchiveBatch::Open(const std::string& location)
{
    location_ = location;
    try {
        // BeginImports opens the first batch at once, so Keep can import right away. Any failure
        // here leaves archive_ empty, and every later Keep then returns false.
        archive_ = OpenPassArchive(location);
        archive_->BeginImports();
        batchStart_ = std::chrono::steady_clock::now();
        return true;
    } catch (const ArchiveError& failure) {
        Say() << ArchiveErrorText(location, failure) << '\n';
        archive_.reset();
        return false;
    }
}

bool ArchiveBatch::Keep(const TelemetryStore& store, const std::string& log,
                        const std::string& callSign, const RunResult& run)
{
    if (!archive_) {
        return false;
    }
    try {
        const auto stored = Import(store, log, callSign, run);
        // A pass already there is reported but not made pending, so a failed commit never calls it
        // "not archived". An empty result is neither reported nor pending.
        if (stored && stored->Outcome == ImportOutcome::AlreadyThere) {
            Say() << log << ": already in the archive\n";
        } else if (stored) {
            pending_.push_back(log);
        }
    } catch (const ArchiveError& failure) {
        Say() << log << ": not archived: " << ArchiveProblemText(failure) << '\n';
        return false;
    }
    // A commit happens only once kCommitEvery (250 ms) has passed since the batch began. Until
    // then each pass stays pending.
    if (std::chrono::steady_clock::now() - batchStart_ < kCommitEvery) {
        return true;
    }
    // A new batch begins even after a failed commit, and Keep returns that commit's result.
    const bool committed = Commit();
    try {
        archive_->BeginImports();
        batchStart_ = std::chrono::steady_clock::now();
    } catch (const ArchiveError& failure) {
        Say() << ArchiveErrorText(location_, failure) << '\n';
        archive_.reset();
        return false;
    }
    return committed;
}

std::optional<ImportResult> ArchiveBatch::Import(const TelemetryStore& store,
                                                 const std::string& log,
                                                 const std::string& callSign, const RunResult& run)
{
    try {
        return ImportDecodedLog(*archive_, store, log, callSign, run);
    } catch (const ArchiveError& failure) {
        // Only a lost connection is retried, and only once. An ArchiveError from the second try
        // goes up to Keep's catch.
        if (failure.Problem() != ArchiveProblem::ConnectionLost) {
            throw;
        }
        Say() << log << ": " << ArchiveProblemText(failure) << "; trying the pass again\n";
    }
    auto again = ImportDecodedLog(*archive_, store, log, callSign, run);
    // The first try may have committed before its answer was lost.
    if (again && again->Outcome == ImportOutcome::AlreadyThere) {
        again->Outcome = ImportOutcome::Stored;
    }
    return again;
}

bool ArchiveBatch::Finish() { return !archive_ || Commit(); }

// On failure, every pending log is reported "not archived". The list is emptied either way, so no
// log is reported twice.
bool ArchiveBatch::Commit()
{
    try {
        archive_->CommitImports();
        pending_.clear();
        return true;
    } catch (const ArchiveError& failure) {
        for (const std::string& log : pending_) {
            Say() << log << ": not archived: " << ArchiveProblemText(failure) << '\n';
        }
        pending_.clear();
        return false;
    }
}

}  // namespace corvane
