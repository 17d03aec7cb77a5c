// SPDX-License-Identifier: GPL-3.0-or-later
// The station's place for the telemetry servers: read from the text an
// operator types, either degrees with their hemisphere ("48.15N,11.58E")
// or a Maidenhead locator ("JN58td", taken at its square's centre), and
// written back as the servers take it ("48.15N" and "11.58E").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

struct StationLocation {
    double Latitude = 0;   // degrees, north positive
    double Longitude = 0;  // degrees, east positive
};

// Nothing when the text is neither form or lies off the globe.
std::optional<StationLocation> ParseStationLocation(std::string_view text);

// "48.15N" and "11.58E": two decimals and the hemisphere.
std::string LatitudeText(double latitude);
std::string LongitudeText(double longitude);

}  // namespace corvane
