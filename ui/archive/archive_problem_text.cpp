// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/archive/archive_problem_text.h"

#include "archive/archive_location.h"

namespace corvane {
namespace {

// Gives the words that follow the location in the message. The return after the switch covers a
// value outside the listed enumerators, which no case matches.
const char* ProblemWords(ArchiveProblem problem)
{
    switch (problem) {
        case ArchiveProblem::CannotOpen: return "cannot be opened";
        case ArchiveProblem::NotAnArchive: return "is not a Corvane archive; it is left as it is";
        case ArchiveProblem::NewerSchema:
            return "was written by a newer Corvane; it is left as it is";
        case ArchiveProblem::Busy:
            return "is locked by another program for longer than Corvane waits";
        case ArchiveProblem::ReadOnly: return "cannot be written";
        case ArchiveProblem::DiskFull: return "cannot grow: the disk is full";
        case ArchiveProblem::CannotWrite:
            return "cannot be written to the disk: it is full, over a size limit or failing";
        case ArchiveProblem::Unreachable: return "cannot be reached: no server answers there";
        case ArchiveProblem::ConnectionLost: return "lost its connection to the server";
        case ArchiveProblem::PasswordInLocation:
            return "names a password; give it in ~/.pgpass, PGPASSWORD or a service file instead";
        case ArchiveProblem::Failed: return "failed";
    }
    return "failed";
}

}  // namespace

// The multi-argument arg fills %1 to %3 in one pass, so a "%" inside the location or the database
// text is not substituted again. For example, Busy on /data/a.sqlite reads "The archive
// /data/a.sqlite is locked by another program for longer than Corvane waits (…)", with what()
// decoded as UTF-8 in the brackets.
QString ArchiveProblemText(const std::string& location, const ArchiveError& failure)
{
    return QString("The archive %1 %2 (%3).")
        .arg(QString::fromStdString(ShownLocation(location)), ProblemWords(failure.Problem()),
             QString::fromUtf8(failure.what()));
}

}  // namespace corvane
