// SPDX-License-Identifier: GPL-3.0-or-later
// The words of corvane-archive besides its rows: the usage of the command
// and of each verb, the result of a check and a pass that is not there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/pass_archive.h"
#include "cli/archive_arguments.h"

namespace corvane {

// The verb's usage; the command's without one.
std::string_view ArchiveUsageText(std::optional<ArchiveVerb> verb);

// "schema version 3" and "integrity check: ok", or a line per problem.
std::string CheckText(const ArchiveCheck& check);

std::string NoSuchPassText(std::int64_t pass);

}  // namespace corvane
