// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/live_source.h"

#include <charconv>

#include "io/follow_source.h"
#include "io/serial_source.h"
#include "io/stdin_source.h"
#include "io/tcp_source.h"

namespace corvane {
namespace {

constexpr int kHexBase = 16;
constexpr std::size_t kHexDigits = 2;

}  // namespace

std::optional<LiveSourceKind> LiveSourceKindOf(std::string_view text)
{
    if (text == kStandardInputSource) {
        return LiveSourceKind::StandardInput;
    }
    if (text.starts_with(kTcpPrefix)) {
        return LiveSourceKind::Tcp;
    }
    if (text.starts_with(kSerialPrefix)) {
        return LiveSourceKind::Serial;
    }
    if (text.starts_with(kFollowPrefix)) {
        return LiveSourceKind::Follow;
    }
    return std::nullopt;
}

std::unique_ptr<ByteSource> MakeLiveSource(std::string_view text, const SerialOptions& serial)
{
    const auto kind = LiveSourceKindOf(text);
    if (!kind) {
        return nullptr;
    }
    switch (*kind) {
        case LiveSourceKind::StandardInput: return std::make_unique<StdinSource>();
        case LiveSourceKind::Tcp:
            if (auto address = ParseTcpAddress(text.substr(kTcpPrefix.size()))) {
                return std::make_unique<TcpSource>(std::move(*address));
            }
            return nullptr;
        case LiveSourceKind::Serial:
            if (auto settings = ParseSerialAddress(text.substr(kSerialPrefix.size()))) {
                settings->InitBytes = serial.InitBytes;
                settings->KissExitOnClose = serial.KissExitOnClose;
                return std::make_unique<SerialSource>(std::move(*settings));
            }
            return nullptr;
        case LiveSourceKind::Follow: {
            const std::string_view path = text.substr(kFollowPrefix.size());
            if (path.empty()) {
                return nullptr;
            }
            return std::make_unique<FollowSource>(std::string(path));
        }
    }
    return nullptr;
}

std::optional<std::vector<std::uint8_t>> UnescapeInitText(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes.push_back(static_cast<std::uint8_t>(text[i]));
            continue;
        }
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
            case 'r': bytes.push_back('\r'); break;
            case 'n': bytes.push_back('\n'); break;
            case 't': bytes.push_back('\t'); break;
            case '\\': bytes.push_back('\\'); break;
            case 'x': {
                const std::string_view digits = text.substr(i + 1, kHexDigits);
                unsigned value = 0;
                const auto [end, error] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), value, kHexBase);
                if (digits.size() != kHexDigits || error != std::errc{} ||
                    end != digits.data() + digits.size()) {
                    return std::nullopt;
                }
                bytes.push_back(static_cast<std::uint8_t>(value));
                i += kHexDigits;
                break;
            }
            default: return std::nullopt;
        }
    }
    return bytes;
}

}  // namespace corvane
