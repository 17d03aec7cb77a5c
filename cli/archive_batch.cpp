// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/archive_batch.h"

#include <ostream>

#include "cli/archive_texts.h"
#include "runs/pass_import.h"

namespace corvane {
namespace {

constexpr const char* kProgram = "corvane-decode: ";

}  // namespace

bool ArchiveBatch::Open(const std::string& location, std::ostream& err)
{
    location_ = location;
    try {
        archive_ = OpenPassArchive(location);
        archive_->BeginImports();
        batchStart_ = std::chrono::steady_clock::now();
        return true;
    } catch (const ArchiveError& failure) {
        err << kProgram << ArchiveErrorText(location, failure) << '\n';
        archive_.reset();
        return false;
    }
}

bool ArchiveBatch::Keep(const TelemetryStore& store, const std::string& log,
                        const std::string& callSign, const RunResult& run, std::ostream& err)
{
    if (!archive_) {
        return false;
    }
    try {
        const auto stored = ImportDecodedLog(*archive_, store, log, callSign, run);
        if (stored && stored->Outcome == ImportOutcome::AlreadyThere) {
            err << kProgram << log << ": already in the archive\n";
        } else if (stored) {
            pending_.push_back(log);
        }
    } catch (const ArchiveError& failure) {
        err << kProgram << log << ": not archived: " << ArchiveProblemText(failure) << '\n';
        return false;
    }
    if (std::chrono::steady_clock::now() - batchStart_ < kCommitEvery) {
        return true;
    }
    const bool committed = Commit(err);
    try {
        archive_->BeginImports();
        batchStart_ = std::chrono::steady_clock::now();
    } catch (const ArchiveError& failure) {
        err << kProgram << ArchiveErrorText(location_, failure) << '\n';
        archive_.reset();
        return false;
    }
    return committed;
}

bool ArchiveBatch::Finish(std::ostream& err) { return !archive_ || Commit(err); }

bool ArchiveBatch::Commit(std::ostream& err)
{
    try {
        archive_->CommitImports();
        pending_.clear();
        return true;
    } catch (const ArchiveError& failure) {
        for (const std::string& log : pending_) {
            err << kProgram << log << ": not archived: " << ArchiveProblemText(failure) << '\n';
        }
        pending_.clear();
        return false;
    }
}

}  // namespace corvane
