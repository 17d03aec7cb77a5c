// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/live_source_spec.h"

#include <charconv>

#include "io/serial_source.h"

namespace corvane {
namespace {

constexpr std::string_view kTcpPrefix = "tcp:";
constexpr std::string_view kSerialPrefix = "serial:";
constexpr std::string_view kFollowPrefix = "follow:";
constexpr std::string_view kStandardInputSource = "-";

constexpr int kHexBase = 16;
constexpr std::size_t kHexDigits = 2;

// The whole of `text` as a number; nullopt when anything else is in it.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text, int base = 10)
{
    // from_chars has to take the whole text: "80x" fails on the leftover "x", and an empty text
    // fails with an error, so no partial number gets through.
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "[::1]" is "::1": brackets keep a colon of the host from ending it.
std::string_view WithoutBrackets(std::string_view host)
{
    // Only a pair enclosing the whole host is removed; "[::1" keeps its bracket.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        return host.substr(1, host.size() - 2);
    }
    return host;
}

// "HOST:PORT", split at the last colon.
LiveSourceParse ParseTcpAddress(std::string_view address)
{
    // Splitting at the last colon lets an unbracketed IPv6 host through: "::1:8001" gives host
    // "::1" and port 8001.
    const std::size_t colon = address.rfind(':');
    // With no colon, substr(0, npos) takes the whole text as the host, and the missing port then
    // gives BadPort unless the host is empty.
    const std::string_view host = WithoutBrackets(address.substr(0, colon));
    if (host.empty()) {
        return LiveSourceError{LiveSourceProblem::MissingHost};
    }
    const auto port = colon == std::string_view::npos ? std::nullopt
                                                      : WholeNumber<int>(address.substr(colon + 1));
    // The range check follows parsing, so "0", "70000" and "-1" all give BadPort, the same as text
    // that is not a number.
    if (!port || *port < 1 || *port > kLargestTcpPort) {
        return LiveSourceError{LiveSourceProblem::BadPort};
    }
    LiveSourceSpec settings;
    settings.Kind = LiveSourceKind::Tcp;
    settings.Host = std::string(host);
    settings.Port = *port;
    return settings;
}

// "DEVICE" or "DEVICE:BAUD", split at the last colon. The rate is judged
// before the device, so that a rate the port cannot take is said as such.
LiveSourceParse ParseSerialAddress(std::string_view address)
{
    LiveSourceSpec settings;
    settings.Kind = LiveSourceKind::Serial;
    std::string_view device = address;
    // Without a colon the whole text is the device and the rate stays at the default. A device
    // path holding a colon needs a rate after it, or the text after the colon is read as one:
    // "a:b" gives BadBaudRate.
    if (const std::size_t colon = address.rfind(':'); colon != std::string_view::npos) {
        const auto rate = WholeNumber<long long>(address.substr(colon + 1));
        if (!rate) {
            return LiveSourceError{LiveSourceProblem::BadBaudRate};
        }
        if (!IsSupportedBaudRate(*rate)) {
            // The rate asked for travels with the error, so the message can name it.
            return LiveSourceError{LiveSourceProblem::UnsupportedBaudRate, *rate};
        }
        // The cast cannot narrow, since every rate in the table is at most 115200.
        settings.BaudRate = static_cast<int>(*rate);
        device = address.substr(0, colon);
    }
    if (device.empty()) {
        return LiveSourceError{LiveSourceProblem::MissingDevice};
    }
    settings.Device = std::string(device);
    return settings;
}

LiveSourceParse ParseFollowedPath(std::string_view path)
{
    if (path.empty()) {
        return LiveSourceError{LiveSourceProblem::MissingPath};
    }
    LiveSourceSpec settings;
    settings.Kind = LiveSourceKind::Follow;
    settings.Path = std::string(path);
    return settings;
}

}  // namespace

LiveSourceParse ParseLiveSource(std::string_view text)
{
    // Only the exact text "-" means standard input; a default LiveSourceSpec already has that
    // kind.
    if (text == kStandardInputSource) {
        return LiveSourceSpec{};
    }
    if (text.starts_with(kTcpPrefix)) {
        return ParseTcpAddress(text.substr(kTcpPrefix.size()));
    }
    if (text.starts_with(kSerialPrefix)) {
        return ParseSerialAddress(text.substr(kSerialPrefix.size()));
    }
    if (text.starts_with(kFollowPrefix)) {
        return ParseFollowedPath(text.substr(kFollowPrefix.size()));
    }
    // Any other text, including a bare path with no prefix, is not a source.
    return LiveSourceError{LiveSourceProblem::NotASource};
}

std::string LiveSourceText(const LiveSourceSpec& settings)
{
    switch (settings.Kind) {
        case LiveSourceKind::Tcp: {
            // A host holding a colon is an IPv6 address and gets its brackets back: host "::1"
            // with port 8001 is written "tcp:[::1]:8001", which ParseTcpAddress reads back to the
            // same host.
            const bool bracketed = settings.Host.find(':') != std::string::npos;
            const std::string host = bracketed ? "[" + settings.Host + "]" : settings.Host;
            return std::string(kTcpPrefix) + host + ":" + std::to_string(settings.Port);
        }
        case LiveSourceKind::Serial:
            // The rate is written even when it is the default, so "serial:/dev/x" comes back as
            // "serial:/dev/x:9600". Init bytes and KISS exit are not part of the text.
            return std::string(kSerialPrefix) + settings.Device + ":" +
                   std::to_string(settings.BaudRate);
        case LiveSourceKind::Follow: return std::string(kFollowPrefix) + settings.Path;
        case LiveSourceKind::StandardInput: return std::string(kStandardInputSource);
    }
    return {};
}

std::optional<std::vector<std::uint8_t>> UnescapeInitText(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes.push_back(static_cast<std::uint8_t>(text[i]));
            continue;
        }
        // The increment steps past the backslash; a backslash that ends the text has nothing to
        // escape, so the whole text is rejected.
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
            case 'r': bytes.push_back('\r'); break;
            case 'n': bytes.push_back('\n'); break;
            case 't': bytes.push_back('\t'); break;
            case '\\': bytes.push_back('\\'); break;
            case 'x': {
                // Exactly two hex digits have to follow the x: "\x0D" gives byte 13, while "\x4"
                // at the end gives one digit and "\x4g" fails to parse; both give nullopt.
                const std::string_view digits = text.substr(i + 1, kHexDigits);
                const auto value = WholeNumber<unsigned>(digits, kHexBase);
                if (digits.size() != kHexDigits || !value) {
                    return std::nullopt;
                }
                bytes.push_back(static_cast<std::uint8_t>(*value));
                // Leaves i on the second digit, and the loop's own increment steps past it.
                i += kHexDigits;
                break;
            }
            default: return std::nullopt;
        }
    }
    return bytes;
}

}  // namespace corvane
