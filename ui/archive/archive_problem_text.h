// SPDX-License-Identifier: GPL-3.0-or-later
// The window's words for what went wrong with the pass archive.
#pragma once

#include <QString>
#include <string>

#include "archive/pass_archive.h"

namespace corvane {

// "The archive /path/archive.sqlite is locked by another program ..." with
// the database's own words after it; a location is shown without a password.
QString ArchiveProblemText(const std::string& location, const ArchiveError& failure);

}  // namespace corvane
