// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/archive_location.h"

#include <array>

#include "archive/pass_archive.h"
#include "archive/postgres_archive.h"
#include "archive/sqlite_archive.h"

namespace corvane {
namespace {

// Both URI scheme spellings that mark a PostgreSQL location. A location is a server's only when it
// starts with one of them exactly (case-sensitive); anything else is a file path.
constexpr std::array<std::string_view, 2> kServerSchemes = {"postgresql://", "postgres://"};
constexpr std::string_view kHidden = "***";
constexpr std::string_view kPasswordKey = "password=";

// Where the URI's user part (before '@' in the authority) ends; npos
// when it has none.
std::size_t UserPartEnd(std::string_view location, std::size_t authority)
{
    // The authority runs from the end of the scheme to the first '/', '?' or '#' after it, or to
    // the string's end when there is none.
    const std::size_t authorityEnd =
        std::min(location.find_first_of("/?#", authority), location.size());
    // rfind takes the last '@' at or before the authority's end, so an '@' inside the user part
    // still leaves the host after the final one.
    const std::size_t at = location.rfind('@', authorityEnd);
    return at != std::string_view::npos && at >= authority ? at : std::string_view::npos;
}

std::size_t AuthorityStart(std::string_view location)
{
    for (const std::string_view scheme : kServerSchemes) {
        if (location.starts_with(scheme)) {
            return scheme.size();
        }
    }
    return std::string_view::npos;
}

// Each password in `location`: its value's start and end.
template <typename Take>
void ForEachPassword(std::string_view location, Take take)
{
    const std::size_t authority = AuthorityStart(location);
    if (authority == std::string_view::npos) {
        // A file path carries no password.
        return;
    }
    if (const std::size_t userEnd = UserPartEnd(location, authority);
        userEnd != std::string_view::npos) {
        const std::size_t colon = location.substr(0, userEnd).find(':', authority);
        if (colon != std::string_view::npos) {
            take(colon + 1, userEnd);
        }
    }
    // `start` always sits on the '?' or '&' just before a parameter, so each parameter is the text
    // after it up to the next '&' or the end.
    const std::size_t query = location.find('?');
    for (std::size_t start = query; start != std::string_view::npos && start < location.size();) {
        const std::size_t end = std::min(location.find('&', start + 1), location.size());
        const std::string_view parameter = location.substr(start + 1, end - start - 1);
        // Matched by exact prefix, so only a lower-case "password=" counts, and its value is taken
        // as written.
        if (parameter.starts_with(kPasswordKey)) {
            take(start + 1 + kPasswordKey.size(), end);
        }
        start = end;
    }
}

}  // namespace

bool IsServerLocation(std::string_view location)
{
    return AuthorityStart(location) != std::string_view::npos;
}

bool HoldsPassword(std::string_view location)
{
    bool holds = false;
    // An empty password (":@" or "password=" with no value) still calls take, but with from == to,
    // so it does not count.
    ForEachPassword(location, [&](std::size_t from, std::size_t to) { holds |= to > from; });
    return holds;
}

std::string ShownLocation(std::string_view location)
{
    std::string shown;
    std::size_t copied = 0;
    // `copied` is where the last copied piece ended. take is called in rising order (user part,
    // then parameters left to right), so each piece starts where the previous one stopped. An
    // empty password is replaced by "***" as well.
    ForEachPassword(location, [&](std::size_t from, std::size_t to) {
        shown += location.substr(copied, from - copied);
        shown += kHidden;
        copied = to;
    });
    shown += location.substr(copied);
    return shown;
}

std::unique_ptr<PassArchive> OpenPassArchive(const std::string& location, bool readOnly)
{
    // Only the scheme decides which kind of database is opened.
    return IsServerLocation(location) ? OpenPostgresArchive(location, readOnly)
                                      : OpenSqliteArchive(location, readOnly);
}

}  // namespace corvane
