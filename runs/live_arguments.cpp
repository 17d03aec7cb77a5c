// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/live_arguments.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace corvane {
namespace {

constexpr std::size_t kLongestNumberText = 32;  // any double in its shortest form

// Each option's name, whether it takes a value, and whether only an unattended session accepts it:
// here --duration, --idle and --status-every.
constexpr std::array<LiveOption, 8> kLiveOptions = {{
    {LiveOptionId::RecordDir, "--record-dir", true, false},
    {LiveOptionId::Init, "--init", true, false},
    {LiveOptionId::KissExit, "--kiss-exit", false, false},
    {LiveOptionId::ReconnectAfter, "--reconnect-after", true, false},
    {LiveOptionId::Duration, "--duration", true, true},
    {LiveOptionId::Idle, "--idle", true, true},
    {LiveOptionId::StatusEvery, "--status-every", true, true},
    {LiveOptionId::StaleAfter, "--stale-after", true, false},
}};

std::optional<LiveArgumentError> TakeSeconds(const LiveOption& option, std::string_view value,
                                             std::optional<double>& seconds, double shortest = 0)
{
    seconds = ParseSeconds(value);
    if (!seconds) {
        return LiveArgumentError{LiveArgumentProblem::NotSeconds, option.Name};
    }
    if (*seconds < shortest) {
        return LiveArgumentError{LiveArgumentProblem::TooShort, option.Name, shortest};
    }
    return std::nullopt;
}

std::optional<LiveArgumentError> TakeInitText(const LiveOption& option, std::string_view value,
                                              std::vector<std::uint8_t>& bytes)
{
    // Any escape outside kInitTextEscapes makes the whole value refused, leaving the bytes already
    // held untouched.
    auto unescaped = UnescapeInitText(value);
    if (!unescaped) {
        return LiveArgumentError{LiveArgumentProblem::BadInitEscapes, option.Name};
    }
    bytes = std::move(*unescaped);
    return std::nullopt;
}

}  // namespace

// The shortest text that reads back as the number, with a point whatever
// the locale.
std::string SecondsText(double seconds)
{
    std::array<char, kLongestNumberText> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), seconds).ptr;
    return std::string(text.data(), end);
}

// Exact-name search; an unattended-only option asked for by an attended session is answered as if
// no such option existed.
const LiveOption* FindLiveOption(std::string_view name, bool unattended)
{
    const auto found = std::find_if(kLiveOptions.begin(), kLiveOptions.end(),
                                    [name](const LiveOption& o) { return o.Name == name; });
    if (found == kLiveOptions.end() || (found->UnattendedOnly && !unattended)) {
        return nullptr;
    }
    return &*found;
}

std::optional<LiveArgumentError> TakeLiveOption(const LiveOption& option, std::string_view value,
                                                LiveArguments& arguments)
{
    LiveOptions& loop = arguments.Loop;
    switch (option.Id) {
        // The record folder and --kiss-exit cannot fail, so they fall through to the empty result.
        case LiveOptionId::RecordDir: loop.RecordFolder = std::string(value); break;
        case LiveOptionId::KissExit: arguments.KissExitOnClose = true; break;
        case LiveOptionId::Init: return TakeInitText(option, value, arguments.InitBytes);
        case LiveOptionId::ReconnectAfter:
            // A link must be allowed at least 1 s of silence before it is dropped, and status
            // lines at most every 0.1 s.
            return TakeSeconds(option, value, loop.ReconnectAfterSeconds, kShortestSilenceSeconds);
        case LiveOptionId::Duration: return TakeSeconds(option, value, loop.DurationSeconds);
        case LiveOptionId::Idle: return TakeSeconds(option, value, loop.IdleSeconds);
        case LiveOptionId::StatusEvery:
            return TakeSeconds(option, value, loop.StatusEverySeconds, kShortestStatusSeconds);
        case LiveOptionId::StaleAfter: {
            std::optional<double> seconds;
            auto error = TakeSeconds(option, value, seconds);
            // When the text is refused, seconds is empty, so the stale time already set stays; a
            // parsed value replaces it.
            loop.StaleAfterSeconds = seconds.value_or(loop.StaleAfterSeconds);
            return error;
        }
    }
    // Reached only for an Id outside the enumeration.
    return std::nullopt;
}

LiveSourceParse LiveSourceOf(std::string_view text, const LiveArguments& arguments)
{
    LiveSourceParse parsed = ParseLiveSource(text);
    // Only a parsed source gets the serial options; a parse error comes back unchanged.
    if (auto* settings = std::get_if<LiveSourceSpec>(&parsed)) {
        settings->InitBytes = arguments.InitBytes;
        settings->KissExitOnClose = arguments.KissExitOnClose;
    }
    return parsed;
}

std::string LiveArgumentErrorText(const LiveArgumentError& error)
{
    const std::string option(error.Option);
    switch (error.Problem) {
        case LiveArgumentProblem::NotSeconds: return option + " needs a number of seconds above 0";
        case LiveArgumentProblem::TooShort:
            // E.g. "--status-every needs at least 0.1 s", the minimum written by SecondsText.
            return option + " needs at least " + SecondsText(error.ShortestSeconds) + " s";
        case LiveArgumentProblem::BadInitEscapes:
            return option + " takes " + std::string(kInitTextEscapes) + " as escapes";
    }
    return {};
}

}  // namespace corvane
