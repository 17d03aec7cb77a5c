// SPDX-License-Identifier: GPL-3.0-or-later
// The pass archive in an SQLite database file (see sqlite_archive.cpp).
#pragma once

#include <memory>
#include <string>

#include "archive/pass_archive.h"

namespace corvane {

// Opens (and on first use creates, with its folder) the archive file at
// `path`; `readOnly` opens an existing one for queries only.
std::unique_ptr<PassArchive> OpenSqliteArchive(const std::string& path, bool readOnly);

}  // namespace corvane
