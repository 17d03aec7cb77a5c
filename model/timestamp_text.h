// SPDX-License-Identifier: GPL-3.0-or-later
// Timestamp texts as the decoder stores them ("Time " and what follows) and
// the slices of them that each view shows: the TLM column, the record view
// and the chart label. Also the instant a text names, for a time axis or a
// capture file, whichever of the timestamp forms it came from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The prefix every stored timestamp text starts with.
inline constexpr std::string_view kTimestampPrefix = "Time ";

// The TLM file's column: the 23 characters after the prefix.
std::string_view TlmTimestampColumn(std::string_view text);
// The record view's box: the 28 characters after the prefix.
std::string_view RecordViewTimestamp(std::string_view text);
// The chart label: the time of day, 8 characters from position 16.
std::string_view ChartTimeLabel(std::string_view text);

// Milliseconds since 1970-01-01 00:00:00 UTC of the first date and time of
// the form "YYYY-MM-DD HH:MM:SS" (or with "T" between them), with optional
// fractional seconds, found in `text`; nothing when there is none or it
// names no valid instant.
std::optional<std::int64_t> TimestampInstantMs(std::string_view text);

// Whether `text` starts with a date "YYYY-MM-DD" (digits and dashes only).
bool StartsWithDate(std::string_view text);

// "YYYY-MM-DD HH:MM:SS.mmm" of an instant in milliseconds since 1970 UTC.
std::string UtcDateTimeText(std::int64_t millisecondsSince1970);

}  // namespace corvane
