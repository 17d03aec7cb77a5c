// SPDX-License-Identifier: GPL-3.0-or-later
// Timestamp texts as the decoder stores them ("Time " and what follows), and
// the instant a text names, read once when the decoder stores it; instants
// in the ISO form, written for machine readers and read as a person types
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The prefix every stored timestamp text starts with.
inline constexpr std::string_view kTimestampPrefix = "Time ";

// The part of a text from `start`, at most `count` characters; empty when
// the text ends before `start`. The views cut their slices with it.
std::string_view TextSlice(std::string_view text, std::size_t start, std::size_t count);

// Milliseconds since 1970-01-01 00:00:00 UTC of the first date and time of
// the form "YYYY-MM-DD HH:MM:SS" (or with "T" between them), with optional
// fractional seconds, found in `text`; nothing when there is none or it
// names no valid instant.
std::optional<std::int64_t> TimestampInstantMs(std::string_view text);

// Whether `text` starts with a date "YYYY-MM-DD" (digits and dashes only).
bool StartsWithDate(std::string_view text);

// "YYYY-MM-DD HH:MM:SS.mmm" of an instant in milliseconds since 1970 UTC.
std::string UtcDateTimeText(std::int64_t millisecondsSince1970);

// "2026-12-13T02:00:05Z", with `withMs` "2026-12-13T02:00:05.250Z": an
// instant in the ISO form logs and JSON readers take.
std::string IsoUtcText(std::int64_t unixMs, bool withMs);

// The instant of a UTC time as a person types it: "YYYY-MM-DD", optionally
// followed by "T" (or a space) and "HH:MM", then ":SS", then a fraction of
// a second, and optionally ending in "Z"; a missing part counts as zero.
// Nothing for any other text or a date or time that does not exist.
std::optional<std::int64_t> IsoUtcInstantMs(std::string_view text);

}  // namespace corvane
