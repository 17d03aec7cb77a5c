// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines' words for what went wrong with the pass archive.
#pragma once

#include <string>

#include "archive/pass_archive.h"

namespace corvane {

// "the archive is locked by another program", with the database's own
// words after it.
std::string ArchiveProblemText(const ArchiveError& failure);
// "LOCATION: " and the problem; a password in the location is never shown.
std::string ArchiveErrorText(const std::string& location, const ArchiveError& failure);

}  // namespace corvane
