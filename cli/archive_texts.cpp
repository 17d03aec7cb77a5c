// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/archive_texts.h"

#include "archive/archive_location.h"

namespace corvane {
namespace {

// Gives the words that follow "the archive" for each problem. The switch has a case for every
// enumerator listed; a value outside them leaves the switch.
const char* ProblemWords(ArchiveProblem problem)
{
    switch (problem) {
        case ArchiveProblem::CannotOpen: return "cannot be opened";
        case ArchiveProblem::NotAnArchive: return "is not a Corvane archive; it is left as it is";
        case ArchiveProblem::NewerSchema:
            return "was written by a newer Corvane; it is left as it is";
        case ArchiveProblem::Busy: return "is locked by another program";
        case ArchiveProblem::ReadOnly: return "cannot be written";
        case ArchiveProblem::DiskFull: return "cannot grow: the disk is full";
        case ArchiveProblem::CannotWrite:
            return "cannot be written to the disk: it is full, over a size limit or failing";
        case ArchiveProblem::Unreachable: return "cannot be reached: no server answers there";
        case ArchiveProblem::ConnectionLost:
            return "lost its connection: the server went away or was restarted";
        case ArchiveProblem::PasswordInLocation:
            return "is named with a password, which is refused; passwords come from ~/.pgpass, "
                   "PGPASSWORD or a service file";
        case ArchiveProblem::Failed: return "failed";
    }
    // Reached only for a value none of the cases names, for example one cast from an integer.
    return "failed";
}

}  // namespace

// Joins a fixed prefix, the problem's words and the error's own what() text in parentheses. For
// Busy with what() "X" the result is "the archive is locked by another program (X)".
std::string ArchiveProblemText(const ArchiveError& failure)
{
    return std::string("the archive ") + ProblemWords(failure.Problem()) + " (" + failure.what() +
           ")";
}

// The location is not printed as given but through ShownLocation, then joined to the problem text
// with ": ".
std::string ArchiveErrorText(const std::string& location, const ArchiveError& failure)
{
    return ShownLocation(location) + ": " + ArchiveProblemText(failure);
}

}  // namespace corvane
