// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of corvane-archive: a verb and its options, git-style,
// with the archive's location (--archive FILE or --archive=FILE) before or
// after the verb. Values are checked here, so a verb runs only on a query
// that makes sense; what is wrong comes back as words naming the option.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/pass_archive.h"

namespace corvane {

enum class ArchiveVerb { Import, Passes, Samples, Trend, Events, Remove, Check };

struct ArchiveArguments {
    // None with Help: the command's own help.
    std::optional<ArchiveVerb> Verb;
    bool Help = false;
    bool Version = false;
    std::string Archive;  // CORVANE_ARCHIVE, else the default, without --archive
    bool Json = false;
    UtcRange Range;
    std::optional<std::string> Station;
    std::optional<int> Channel;  // 0..6, or kEdacLimitIndex
    std::optional<std::int64_t> Pass;
    TrendBucket By = TrendBucket::Day;
    std::optional<std::string> DefinitionPath;
    std::optional<std::string> CallSign;
    std::vector<std::string> Logs;
    // Set for a usage error; Verb then names the verb when it was known.
    std::optional<std::string> Error;
};

ArchiveArguments ParseArchiveArguments(const std::vector<std::string>& arguments);

}  // namespace corvane
