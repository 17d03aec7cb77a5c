// SPDX-License-Identifier: GPL-3.0-or-later
// One frame as the community's telemetry servers take it: which frames go
// (AX.25 frames from the satellite's call, SSID ignored), and the
// URL-encoded form fields of a post: noradID, source, timestamp, frame,
// locator, longitude and latitude. Every byte from the air is encoded
// before it goes into a form, so nothing received can shape a request.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runs/station_location.h"

namespace corvane {

struct FrameVerdict;

// What the station tells the servers about itself.
struct StationIdentity {
    std::string CallSign;  // UTF-8
    StationLocation Location;
    long long NoradId = 0;
};

// Whether the decoder's frame goes to the servers: an AX.25 frame from
// `satelliteCall` (any SSID), ended whole, neither data nor timestamp.
bool IsSharedFrame(const FrameVerdict& verdict, std::string_view satelliteCall);

// The form body of one post: `frame` is the KISS frame, command byte
// first; `instantMs` when it was received (Unix milliseconds, UTC).
std::string SidsFormBody(const StationIdentity& station, std::int64_t instantMs,
                         std::span<const std::uint8_t> frame);

// The key a frame is known by in a server's spool: the same frame at the
// same instant is posted once.
std::string SharedFrameKey(std::int64_t instantMs, std::span<const std::uint8_t> frame);

// `text` percent-encoded as a form value: letters, digits and -._~ stay.
std::string FormEncoded(std::string_view text);

}  // namespace corvane
