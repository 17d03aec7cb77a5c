// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/timestamp_text.h"

#include <algorithm>
#include <cstdio>

namespace corvane {
namespace {

// "YYYY-MM-DD HH:MM:SS": digits at every position but these.
// N stands for a digit, ? for the space or "T" between date and time.
constexpr std::string_view kDateTimePattern = "NNNN-NN-NN?NN:NN:NN";
// The date and minute patterns are prefixes of the full pattern, 10 and 16 characters long, so all
// three keep the same layout.
constexpr std::string_view kDatePattern = kDateTimePattern.substr(0, 10);
constexpr std::string_view kMinutePattern = kDateTimePattern.substr(0, 16);
constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr int kMaxFractionDigits = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads `count` characters from `start` as a decimal number, with no digit or bounds check;
// callers first match a pattern that puts digits there. For example, "2024" gives 2024.
int Number(std::string_view text, std::size_t start, std::size_t count)
{
    int value = 0;
    for (std::size_t i = start; i < start + count; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The length check runs first so the loop never reads past the end; the unsigned subtraction needs
// `at` to be at most `text.size()`, which every caller keeps.
bool MatchesPattern(std::string_view text, std::size_t at, std::string_view pattern)
{
    if (text.size() - at < pattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char want = pattern[i];
        const char c = text[at + i];
        // 'N' accepts any digit, '?' accepts a space or "T", and any other pattern character must
        // match exactly.
        const bool ok = want == 'N' ? IsDigit(c) : want == '?' ? (c == ' ' || c == 'T') : c == want;
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Checks only the shape of the 19 characters from `at`; whatever follows them is not looked at.
bool MatchesDateTime(std::string_view text, std::size_t at)
{
    return MatchesPattern(text, at, kDateTimePattern);
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(int year, int month, int day)
{
    // Counts the year from March, so a leap day falls on the last day of the shifted year. Tracing
    // 1970-01-01: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 * 146097
    // + 135080 = 719468, so the result is 0.
    year -= month <= 2 ? 1 : 0;
    // Subtracting 399 makes the division round down for negative years, so each era spans 400
    // whole years.
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    // The month index runs from 0 for March to 11 for February, and (153 * m + 2) / 5 gives the
    // days before it: 0 for March, 31 for April.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the day count of 400 Gregorian years, and 719468 is the day of era of 1970-01-01,
    // as traced above.
    return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

// 2000 is a leap year and 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Indexes the table with `month - 1`, so the month must be 1 to 12; InstantAt tests that range
    // before calling here.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Up to three fraction digits after a '.', as milliseconds.
int FractionMs(std::string_view text, std::size_t at)
{
    if (at >= text.size() || text[at] != '.') {
        return 0;
    }
    int ms = 0;
    int scale = 100;
    for (std::size_t i = at + 1;
         i < text.size() && IsDigit(text[i]) && i <= at + kMaxFractionDigits; ++i) {
        ms += (text[i] - '0') * scale;
        scale /= 10;
    }
    return ms;
}

// Needs a full date-and-time match at `at`. A second of 60 is accepted and rolls into the next
// minute, so "…00:00:60" gives the same instant as "…00:01:00". The separator at position 10 is
// not read.
std::optional<std::int64_t> InstantAt(std::string_view text, std::size_t at)
{
    const int year = Number(text, at, 4);
    const int month = Number(text, at + 5, 2);
    const int day = Number(text, at + 8, 2);
    const int hour = Number(text, at + 11, 2);
    const int minute = Number(text, at + 14, 2);
    const int second = Number(text, at + 17, 2);
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 60) {
        return std::nullopt;
    }
    const std::int64_t seconds =
        DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    // The fraction, if any, starts right after the 19 matched characters.
    return seconds * kMsPerSecond + FractionMs(text, at + kDateTimePattern.size());
}

// Nothing, or a '.' and at least one digit.
bool IsFractionOrNothing(std::string_view text)
{
    return text.empty() || (text.size() > 1 && text[0] == '.' &&
                            std::all_of(text.begin() + 1, text.end(), IsDigit));
}

// The whole "YYYY-MM-DD HH:MM:SS", and a fraction where one was typed, of a
// typed time that may leave out its seconds or its time of day.
std::optional<std::string> CompletedDateTime(std::string_view text)
{
    if (text.size() == kDatePattern.size() && MatchesPattern(text, 0, kDatePattern)) {
        return std::string(text) + " 00:00:00";
    }
    if (text.size() == kMinutePattern.size() && MatchesPattern(text, 0, kMinutePattern)) {
        return std::string(text) + ":00";
    }
    if (MatchesDateTime(text, 0) && IsFractionOrNothing(text.substr(kDateTimePattern.size()))) {
        return std::string(text);
    }
    return std::nullopt;
}

}  // namespace

// Checking `start` first avoids substr's exception when `start` is past the end; a `start` equal
// to the size also gives an empty view.
std::string_view TextSlice(std::string_view text, std::size_t start, std::size_t count)
{
    return start < text.size() ? text.substr(start, count) : std::string_view();
}

// Tries every position in turn. A well-shaped text that names no valid instant, such as one with
// month 13, is skipped and the search goes on.
std::optional<std::int64_t> TimestampInstantMs(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (MatchesDateTime(text, at)) {
            if (auto instant = InstantAt(text, at)) {
                return instant;
            }
        }
    }
    return std::nullopt;
}

std::string UtcDateTimeText(std::int64_t millisecondsSince1970)
{
    // Integer division truncates toward zero, so a negative instant leaves a negative remainder,
    // which is moved into the previous day: -1 ms gives day -1 and 86399999 ms, that is
    // "1969-12-31 23:59:59.999".
    std::int64_t days = millisecondsSince1970 / (kSecondsPerDay * kMsPerSecond);
    std::int64_t msOfDay = millisecondsSince1970 % (kSecondsPerDay * kMsPerSecond);
    if (msOfDay < 0) {
        msOfDay += kSecondsPerDay * kMsPerSecond;
        --days;
    }
    // Civil date from days since 1970-01-01 (inverse of DaysFromCivil).
    const std::int64_t z = days + 719468;
    // This is the floor division by era, the inverse of the one in DaysFromCivil.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Gives the month index counted from March; 163 turns it back into a calendar month.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the civil year after the March-based year.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const std::int64_t seconds = msOfDay / kMsPerSecond;
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld.%03lld",
                  static_cast<long long>(year), static_cast<long long>(month),
                  static_cast<long long>(day), static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                  static_cast<long long>(msOfDay % kMsPerSecond));
    return text;
}

// Looks only at the first 10 characters and does not check that the date exists.
bool StartsWithDate(std::string_view text) { return MatchesPattern(text, 0, kDatePattern); }

std::string IsoUtcText(std::int64_t unixMs, bool withMs)
{
    // The positions match UtcDateTimeText's output for four-digit years: the space at 10 becomes
    // "T", and cutting at 19 drops ".mmm".
    constexpr std::size_t kDateLength = sizeof "YYYY-MM-DD" - 1;
    constexpr std::size_t kSecondsLength = sizeof "YYYY-MM-DD HH:MM:SS" - 1;
    std::string text = UtcDateTimeText(unixMs);
    text[kDateLength] = 'T';
    if (!withMs) {
        text.resize(kSecondsLength);
    }
    return text + 'Z';
}

std::optional<std::int64_t> IsoUtcInstantMs(std::string_view text)
{
    // Removes at most one trailing "Z"; "2024-05-06T07:08Z" is completed to "2024-05-06T07:08:00"
    // and then read.
    if (text.ends_with('Z')) {
        text.remove_suffix(1);
    }
    const auto completed = CompletedDateTime(text);
    return completed ? InstantAt(*completed, 0) : std::nullopt;
}

}  // namespace corvane
