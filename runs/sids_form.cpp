// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/sids_form.h"

#include <cctype>

#include "archive/sha256.h"
#include "decode/ax25_header.h"
#include "decode/frame_verdict.h"
#include "model/timestamp_text.h"

namespace corvane {
namespace {

// Both the hex body and the percent escapes use upper-case digits.
constexpr char kUpperHex[] = "0123456789ABCDEF";

// Frames that never go: counted as data or timestamp, or not ended whole.
constexpr std::uint8_t kNeverShared = kFactTimestamp | kFactData | kFactCutOff | kFactTooLong;

// A key of 128 bits: far beyond any collision among one server's frames.
constexpr std::size_t kKeyHexDigits = 32;

// Keeps the part before the first '-'; a call with no '-' is kept whole.
std::string_view CallWithoutSsid(std::string_view call) { return call.substr(0, call.find('-')); }

std::string UpperHex(std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve(2 * bytes.size());
    for (const std::uint8_t byte : bytes) {
        // High nibble first, so byte 0x3A becomes "3A".
        text += kUpperHex[byte >> 4];
        text += kUpperHex[byte & 0x0F];
    }
    return text;
}

}  // namespace

bool IsSharedFrame(const FrameVerdict& verdict, std::string_view satelliteCall)
{
    // Frames carrying a never-shared fact, with no bytes, or of at most one byte are rejected
    // before any header is read.
    if ((verdict.Facts & kNeverShared) != 0 || verdict.Bytes == nullptr || verdict.Length <= 1) {
        return false;
    }
    const auto header =
        ReadAx25HeaderFields(std::span(verdict.Bytes, static_cast<std::size_t>(verdict.Length)));
    // The header's source call, with any SSID removed, must equal `satelliteCall` exactly.
    return header && CallWithoutSsid(header->Source.View()) == satelliteCall;
}

std::string FormEncoded(std::string_view text)
{
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Letters, digits and "-._~" pass unchanged. Every other byte, space included, becomes
        // %XX, so "/" turns into "%2F".
        if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kUpperHex[byte >> 4];
            encoded += kUpperHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string SidsFormBody(const StationIdentity& station, std::int64_t instantMs,
                         std::span<const std::uint8_t> frame)
{
    // The first byte of the frame is left out of the posted hex; an empty frame stays empty.
    const auto afterCommand = frame.empty() ? frame : frame.subspan(1);
    std::string body;
    body += "noradID=" + std::to_string(station.NoradId);
    body += "&source=" + FormEncoded(station.CallSign);
    body += "&timestamp=" + FormEncoded(IsoUtcText(instantMs, /*withMs=*/true));
    // Hex digits need no form encoding, so the frame goes in as is.
    body += "&frame=" + UpperHex(afterCommand);
    body += "&locator=longLat";
    body += "&longitude=" + FormEncoded(LongitudeText(station.Location.Longitude));
    body += "&latitude=" + FormEncoded(LatitudeText(station.Location.Latitude));
    return body;
}

std::string SharedFrameKey(std::int64_t instantMs, std::span<const std::uint8_t> frame)
{
    // The key hashes the instant, a space and the raw frame bytes. The same bytes at another
    // instant therefore give another key.
    std::string keyed = std::to_string(instantMs) + ' ';
    keyed.append(reinterpret_cast<const char*>(frame.data()), frame.size());
    // The first 32 hex digits are the first 128 bits of the SHA-256.
    return Sha256Hex(keyed).substr(0, kKeyHexDigits);
}

}  // namespace corvane
