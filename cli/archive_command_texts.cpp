// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/archive_command_texts.h"

namespace corvane {
namespace {

// Shown for --help before any verb and for a usage error with no verb known. Its verbs and options
// follow kVerbs and the --archive, --help and --version handling in archive_arguments.cpp. Its
// exit statuses follow archive_command.cpp, so a change to one needs the other.
constexpr std::string_view kCommandUsage =
    "usage: corvane-archive [--archive FILE] VERB [OPTION...]\n"
    "\n"
    "Keeps decoded logs in the pass archive, one pass each, and queries its\n"
    "samples, limit states and limit events across passes.\n"
    "\n"
    "Verbs:\n"
    "  import   decode logs and keep each as a pass\n"
    "  passes   list the passes\n"
    "  samples  list a channel's samples\n"
    "  trend    a channel's count, min, mean, max and limit states by pass,\n"
    "           day or week\n"
    "  events   list the limit events\n"
    "  remove   remove a pass\n"
    "  check    check the archive's integrity and print its schema version\n"
    "\n"
    "  --archive FILE  the archive, before or after the verb (also\n"
    "                  --archive=FILE); without it CORVANE_ARCHIVE names it,\n"
    "                  else $XDG_DATA_HOME/corvane/archive.sqlite, else\n"
    "                  ~/.local/share/corvane/archive.sqlite\n"
    "  --help          show this text; VERB --help shows the verb's\n"
    "  --version       show the version\n"
    "\n"
    "passes, samples, trend and events print CSV with a header line of keys,\n"
    "or with --json one JSON object a line. UTC times are given as 2008-03-28,\n"
    "2008-03-28T12:00 or 2008-03-28T12:00:00Z, also with fractions of a\n"
    "second; --from is inclusive, --to exclusive. Only import and remove\n"
    "write to the archive; the other verbs open it for reading only.\n"
    "\n"
    "Exit status: 0 done, 1 the archive (or a log to import) failed, there is\n"
    "no such pass or the check found a problem, 2 usage error.\n";

// Each verb's text names the options that verb's entry in kVerbs allows. For import these are
// --definition and --call-sign, and import is the only verb that takes logs.
constexpr std::string_view kImportUsage =
    "usage: corvane-archive import [--definition FILE] [--call-sign TEXT] LOG...\n"
    "\n"
    "Decodes each log as corvane-decode --no-tlm --archive does and keeps it\n"
    "as one pass; writes no files beside the logs and prints no statistics.\n"
    "A log already in the archive (the same bytes from the same station,\n"
    "decoded by the same definition) is left as it is and said on standard\n"
    "error; decoded by another definition, its pass is replaced.\n"
    "\n"
    "  --definition FILE  decode by this spacecraft definition instead of the\n"
    "                     built-in one\n"
    "  --call-sign TEXT   the receiving station (default: the first line of\n"
    "                     corvane.ini in the current directory, else QX7ZB)\n";

// These options are the query options (--from, --to, --json) plus --station, as kVerbs allows for
// passes.
constexpr std::string_view kPassesUsage =
    "usage: corvane-archive passes [--from UTC] [--to UTC] [--station CALL] [--json]\n"
    "\n"
    "Lists the passes, the earliest first: pass, log, sha256, station,\n"
    "definition, first_utc, last_utc, record_count, status_frame_count,\n"
    "time_frame_count, sample_count (seven numbers, one per channel; in CSV\n"
    "the columns sample_count_0 to sample_count_6), yellow_count, red_count,\n"
    "event_count.\n"
    "\n"
    "  --from UTC      passes that end at or after UTC\n"
    "  --to UTC        passes that begin before UTC\n"
    "  --station CALL  passes this station received\n"
    "  --json          one JSON object a line instead of CSV\n";

// --channel is required, as kVerbs marks it for samples. The edac spelling here is the one
// TakeChannel accepts.
constexpr std::string_view kSamplesUsage =
    "usage: corvane-archive samples --channel C [--pass ID] [--from UTC] [--to UTC]\n"
    "                               [--json]\n"
    "\n"
    "Lists a channel's samples by pass, then by sample number: utc, pass,\n"
    "sample, value, unit, state (the sample's limit state; empty, or null,\n"
    "for a channel without limits).\n"
    "\n"
    "  --channel C  0 to 6, or edac for the EDAC count of each status frame\n"
    "  --pass ID    only this pass's samples\n"
    "  --from UTC   samples at or after UTC\n"
    "  --to UTC     samples before UTC\n"
    "  --json       one JSON object a line instead of CSV\n";

// The three words for --by and its default of day match kBuckets and the default of
// ArchiveArguments::By.
constexpr std::string_view kTrendUsage =
    "usage: corvane-archive trend --channel C [--by pass|day|week] [--from UTC]\n"
    "                             [--to UTC] [--json]\n"
    "\n"
    "Sums up a channel's samples by pass, UTC day or week (weeks start on\n"
    "Monday): bucket (its start; a pass's first time), count, min, mean,\n"
    "max, yellow, red (how many samples were yellow and red). By day and\n"
    "week, samples without a UTC time are left out.\n"
    "\n"
    "  --channel C  0 to 6, or edac for the EDAC count of each status frame\n"
    "  --by         pass, day (the default) or week\n"
    "  --from UTC   samples at or after UTC\n"
    "  --to UTC     samples before UTC\n"
    "  --json       one JSON object a line instead of CSV\n";

// events allows only the query options --from, --to and --json.
constexpr std::string_view kEventsUsage =
    "usage: corvane-archive events [--from UTC] [--to UTC] [--json]\n"
    "\n"
    "Lists the limit events by pass, in frame order: pass, channel (0 to 6,\n"
    "or edac), name, sample (for edac the status frame's number), utc,\n"
    "timestamp (the log's own text), value, state, previous.\n"
    "\n"
    "  --from UTC  events at or after UTC\n"
    "  --to UTC    events before UTC\n"
    "  --json      one JSON object a line instead of CSV\n";

// --pass is required, matching kVerbs. The exit status 1 named here comes from RemovePass.
constexpr std::string_view kRemoveUsage =
    "usage: corvane-archive remove --pass ID\n"
    "\n"
    "Removes the pass ID (as passes lists it) and all that is kept of it;\n"
    "its log can be imported again. Exit status 1 when there is no such pass.\n";

// check takes no option, so the text lists none. Exit status 1 is what CheckArchive returns when
// Problems is not empty.
constexpr std::string_view kCheckUsage =
    "usage: corvane-archive check\n"
    "\n"
    "Runs the database's integrity check and prints its result and the\n"
    "archive's schema version. Exit status 1 when the check finds a problem.\n";

}  // namespace

// Returns views of static constants, so the text stays valid for as long as the program runs. No
// verb means the command's own usage.
std::string_view ArchiveUsageText(std::optional<ArchiveVerb> verb)
{
    if (!verb) {
        return kCommandUsage;
    }
    switch (*verb) {
        case ArchiveVerb::Import: return kImportUsage;
        case ArchiveVerb::Passes: return kPassesUsage;
        case ArchiveVerb::Samples: return kSamplesUsage;
        case ArchiveVerb::Trend: return kTrendUsage;
        case ArchiveVerb::Events: return kEventsUsage;
        case ArchiveVerb::Remove: return kRemoveUsage;
        case ArchiveVerb::Check: return kCheckUsage;
    }
    // Reached only for a value outside ArchiveVerb.
    return kCommandUsage;
}

std::string CheckText(const ArchiveCheck& check)
{
    // The version line comes first. A clean check adds one "ok" line; otherwise each problem gets
    // its own line, so two problems give three lines in all.
    std::string text = "schema version " + std::to_string(check.SchemaVersion) + '\n';
    if (check.Problems.empty()) {
        return text + "integrity check: ok\n";
    }
    for (const std::string& problem : check.Problems) {
        text += "integrity check: " + problem + '\n';
    }
    return text;
}

std::string NoSuchPassText(std::int64_t pass)
{
    // Pass 42 gives "there is no pass 42 in the archive".
    return "there is no pass " + std::to_string(pass) + " in the archive";
}

}  // namespace corvane
