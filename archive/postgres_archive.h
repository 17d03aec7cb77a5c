// SPDX-License-Identifier: GPL-3.0-or-later
// The pass archive on a PostgreSQL server, through libpq: the same tables
// as the SQLite archive, shared by every station that writes into it. A
// pass is one transaction; the same log from the same station is one pass
// also when two importers race (a unique key decides); a connection lost
// is made again when the archive is next used.
#pragma once

#include <memory>
#include <string>

#include "archive/pass_archive.h"

namespace corvane {

// Opens the archive on the server `uri` names, creating or migrating its
// schema unless `readOnly`. A URI holding a password is refused; without
// an sslmode of its own, a server off this machine is reached with
// sslmode=verify-full.
std::unique_ptr<PassArchive> OpenPostgresArchive(const std::string& uri, bool readOnly);

}  // namespace corvane
