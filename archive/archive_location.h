// SPDX-License-Identifier: GPL-3.0-or-later
// Where an archive is: a location is either an SQLite database file's path
// or a PostgreSQL server's connection URI (postgresql://USER@HOST:PORT/DB,
// or postgres://). OpenPassArchive() opens the one a location names; the
// words shown for a location never carry a password.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Whether `location` is a connection URI rather than a file's path.
bool IsServerLocation(std::string_view location);

// Whether a connection URI holds a password (in its user part or as a
// parameter), which an archive's location must not.
bool HoldsPassword(std::string_view location);

// `location` with any password in it replaced by "***", to be shown.
std::string ShownLocation(std::string_view location);

}  // namespace corvane
