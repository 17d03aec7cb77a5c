// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/archive_command.h"

#include <filesystem>
#include <ostream>

#include "archive/archive_location.h"
#include "archive/pass_archive.h"
#include "cli/archive_arguments.h"
#include "cli/archive_command_texts.h"
#include "cli/archive_rows.h"
#include "cli/archive_texts.h"
#include "cli/batch_command.h"
#include "cli/row_writer.h"
#include "output/product_info.h"

namespace corvane {
namespace {

constexpr const char* kProgram = "corvane-archive";
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;

RowFormat FormatOf(const ArchiveArguments& arguments)
{
    // --json gives one JSON object a line; otherwise the rows are CSV.
    return arguments.Json ? RowFormat::JsonLines : RowFormat::Csv;
}

// Queries never change the archive, nor make one where there is none.
std::unique_ptr<PassArchive> OpenForReading(const ArchiveArguments& arguments)
{
    return OpenPassArchive(arguments.Archive, /*readOnly=*/true);
}

int ImportLogs(const ArchiveArguments& arguments, std::ostream& err)
{
    // RunLogImport reports on err and returns the exit status itself.
    return RunLogImport(
        {kProgram, arguments.Archive, arguments.Logs, arguments.DefinitionPath, arguments.CallSign},
        err);
}

int ListPasses(const ArchiveArguments& arguments, std::ostream& out)
{
    const std::vector<PassRow> rows =
        OpenForReading(arguments)->Passes({arguments.Range, arguments.Station});
    // The writer first gets the object of an empty row, which gives it the keys for the CSV
    // header.
    RowWriter writer(out, FormatOf(arguments), PassObject({}));
    for (const PassRow& row : rows) {
        writer.Write(PassObject(row));
    }
    return kExitDone;
}

// Written as the archive hands them over, however many there are.
int ListSamples(const ArchiveArguments& arguments, std::ostream& out)
{
    const auto archive = OpenForReading(arguments);
    RowWriter writer(out, FormatOf(arguments), SampleObject({}));
    // Channel is always set here, since Finish refuses samples without --channel. Pass stays
    // optional.
    archive->Samples({*arguments.Channel, arguments.Pass, arguments.Range},
                     [&writer](const SampleRow& row) { writer.Write(SampleObject(row)); });
    return kExitDone;
}

int ListTrend(const ArchiveArguments& arguments, std::ostream& out)
{
    const std::vector<TrendRow> rows =
        OpenForReading(arguments)->Trend({*arguments.Channel, arguments.By, arguments.Range});
    RowWriter writer(out, FormatOf(arguments), TrendObject({}));
    for (const TrendRow& row : rows) {
        writer.Write(TrendObject(row));
    }
    return kExitDone;
}

int ListEvents(const ArchiveArguments& arguments, std::ostream& out)
{
    const std::vector<EventRow> rows = OpenForReading(arguments)->Events(arguments.Range);
    RowWriter writer(out, FormatOf(arguments), EventObject({}));
    for (const EventRow& row : rows) {
        writer.Write(EventObject(row));
    }
    return kExitDone;
}

int RemovePass(const ArchiveArguments& arguments, std::ostream& err)
{
    // Opening for writing would make an archive where a mistyped name
    // points; there is nothing to remove from one that is not there.
    if (!IsServerLocation(arguments.Archive) && !std::filesystem::exists(arguments.Archive)) {
        throw ArchiveError(ArchiveProblem::CannotOpen, "no such file");
    }
    // A false result from Remove means there is no pass with that number, which gives exit 1 with
    // words on err.
    if (!OpenPassArchive(arguments.Archive)->Remove(*arguments.Pass)) {
        err << kProgram << ": " << NoSuchPassText(*arguments.Pass) << '\n';
        return kExitFailed;
    }
    return kExitDone;
}

int CheckArchive(const ArchiveArguments& arguments, std::ostream& out)
{
    const ArchiveCheck check = OpenForReading(arguments)->Check();
    out << CheckText(check);
    // The exit status is 1 when the integrity check reported any problem, even though its text
    // went to out.
    return check.Problems.empty() ? kExitDone : kExitFailed;
}

int RunVerb(const ArchiveArguments& arguments, std::ostream& out, std::ostream& err)
{
    // Verb is set here, because the parser fails with "no verb given" otherwise. The return after
    // the switch covers values outside the enum.
    switch (*arguments.Verb) {
        case ArchiveVerb::Import: return ImportLogs(arguments, err);
        case ArchiveVerb::Passes: return ListPasses(arguments, out);
        case ArchiveVerb::Samples: return ListSamples(arguments, out);
        case ArchiveVerb::Trend: return ListTrend(arguments, out);
        case ArchiveVerb::Events: return ListEvents(arguments, out);
        case ArchiveVerb::Remove: return RemovePass(arguments, err);
        case ArchiveVerb::Check: return CheckArchive(arguments, out);
    }
    return kExitFailed;
}

}  // namespace

int RunArchiveCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err)
{
    const ArchiveArguments parsed = ParseArchiveArguments(arguments);
    // A usage error prints its words, then the usage of the verb when it was known, else the
    // command's usage.
    if (parsed.Error) {
        err << kProgram << ": " << *parsed.Error << '\n' << ArchiveUsageText(parsed.Verb);
        return kExitUsage;
    }
    if (parsed.Version) {
        out << kProgram << ' ' << kVersionText << '\n';
        return kExitDone;
    }
    if (parsed.Help) {
        out << ArchiveUsageText(parsed.Verb);
        return kExitDone;
    }
    // status stays failed when an ArchiveError stops the verb. Other exceptions are not caught
    // here.
    int status = kExitFailed;
    try {
        status = RunVerb(parsed, out, err);
    } catch (const ArchiveError& failure) {
        err << kProgram << ": " << ArchiveErrorText(parsed.Archive, failure) << '\n';
    }
    // Flushing first makes a write failure show in out's state, so a closed pipe turns a finished
    // query into exit 1.
    out.flush();
    if (!out) {
        // Rows that never arrived are no success.
        err << kProgram << ": cannot write to standard output\n";
        return kExitFailed;
    }
    return status;
}

}  // namespace corvane
