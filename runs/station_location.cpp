// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/station_location.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace corvane {
namespace {

constexpr double kMaxLatitude = 90;
constexpr double kMaxLongitude = 180;

// "48.15N": a plain decimal number and one of the two hemisphere letters.
std::optional<double> SignedDegrees(std::string_view text, char positive, char negative,
                                    double limit)
{
    // At least one digit and the letter are needed.
    if (text.size() < 2) {
        return std::nullopt;
    }
    const char hemisphere =
        static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    if (hemisphere != positive && hemisphere != negative) {
        return std::nullopt;
    }
    const std::string_view number = text.substr(0, text.size() - 1);
    // A leading digit is required, so "-48N", "+48N" and ".5N" are rejected. The sign comes only
    // from the letter: "12.5w" gives -12.5. A value equal to the limit, such as 90N, is accepted.
    if (number.empty() || !std::isdigit(static_cast<unsigned char>(number.front()))) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || value > limit) {
        return std::nullopt;
    }
    return hemisphere == positive ? value : -value;
}

std::optional<StationLocation> DegreesLocation(std::string_view text)
{
    // The text splits at the first comma with no trimming, so "48.15N, 11.58E" fails: " 11.58E"
    // starts with a space.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const auto latitude = SignedDegrees(text.substr(0, comma), 'N', 'S', kMaxLatitude);
    const auto longitude = SignedDegrees(text.substr(comma + 1), 'E', 'W', kMaxLongitude);
    if (!latitude || !longitude) {
        return std::nullopt;
    }
    return StationLocation{*latitude, *longitude};
}

// One pair of a locator: its characters' range and the degrees one step
// of it spans in longitude (latitude spans half of that).
struct LocatorPair {
    char First;
    char Last;
    double LongitudeStep;
};

// Field (A..R, 20 degrees), square (0..9, 2 degrees), subsquare (a..x,
// 5 minutes), extended square (0..9, 30 seconds).
constexpr LocatorPair kLocatorPairs[] = {
    {'A', 'R', 20.0}, {'0', '9', 2.0}, {'A', 'X', 2.0 / 24}, {'0', '9', 2.0 / 240}};

std::optional<StationLocation> LocatorLocation(std::string_view text)
{
    // Only 4, 6 or 8 characters are accepted: two, three or four pairs.
    if (text.size() < 4 || text.size() > 8 || text.size() % 2 != 0) {
        return std::nullopt;
    }
    // Starts at the south-west corner, -180 and -90, and adds each pair's steps.
    double longitude = -kMaxLongitude;
    double latitude = -kMaxLatitude;
    double step = 0;
    for (std::size_t pair = 0; pair < text.size() / 2; ++pair) {
        const LocatorPair& form = kLocatorPairs[pair];
        const auto index = [&](char c) {
            // Upper-casing accepts subsquare letters in either case; digits are unchanged.
            return std::toupper(static_cast<unsigned char>(c)) - form.First;
        };
        const int east = index(text[2 * pair]);
        const int north = index(text[2 * pair + 1]);
        // The highest index is 17 for fields, 9 for digits and 23 for subsquares.
        const int count = form.Last - form.First;
        if (east < 0 || east > count || north < 0 || north > count) {
            return std::nullopt;
        }
        step = form.LongitudeStep;
        longitude += east * step;
        // Each latitude step is half the longitude step.
        latitude += north * step / 2;
    }
    // The centre of the smallest square the locator names.
    return StationLocation{latitude + step / 4, longitude + step / 2};
}

// The magnitude is given to two decimals with the letter after it, the form SignedDegrees reads
// back: -12.5 gives "12.50W".
std::string HemisphereText(double degrees, char positive, char negative)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2f%c", std::fabs(degrees),
                  degrees < 0 ? negative : positive);
    return text;
}

}  // namespace

// Any comma selects the degrees form. For a locator such as "JN58": J and N give 0 and 40, 5 and 8
// add 10 and 8, and the centre adds 1 and 0.5, giving 48.5N 11E.
std::optional<StationLocation> ParseStationLocation(std::string_view text)
{
    if (text.find(',') != std::string_view::npos) {
        return DegreesLocation(text);
    }
    return LocatorLocation(text);
}

std::string LatitudeText(double latitude) { return HemisphereText(latitude, 'N', 'S'); }

std::string LongitudeText(double longitude) { return HemisphereText(longitude, 'E', 'W'); }

}  // namespace corvane
