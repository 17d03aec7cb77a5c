// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/share_options.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ostream>

#include "cli/json_text.h"
#include "model/cp1252.h"
#include "output/settings_file.h"
#include "runs/share_texts.h"
#include "runs/sids_spool.h"

namespace corvane {
namespace {

// The satellite call used when the definition gives none or an empty one.
constexpr const char* kSatelliteCallDefault = "PACSAT";
// Catalogue numbers are accepted from 1 up to nine digits.
constexpr long long kMaxNoradId = 999999999;
// The spool limit in MB is capped at 2^20 (1048576) MB.
constexpr std::uint64_t kMaxSpoolLimitMb = 1 << 20;
// --sids-wait accepts at most one day, 86400 s.
constexpr int kMaxWaitSeconds = 86400;

template <typename Number>
std::optional<Number> WholeNumber(std::string_view text, Number low, Number high)
{
    Number value{};
    // from_chars reads base 10 with no leading '+' or spaces; "12x" stops at 'x', which the end
    // check rejects, and "-1" fails for an unsigned type.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Takes the option's value; what its value must be is said when it does not fit.
std::optional<std::string> TakeValue(const std::vector<std::string>& arguments, std::size_t& i,
                                     std::string& error)
{
    // The option is the last argument, so it has no value.
    if (i + 1 == arguments.size()) {
        error = arguments[i] + " needs a value";
        return std::nullopt;
    }
    // Moves i onto the value, so the caller's loop continues after it.
    return arguments[++i];
}

bool TakeStationOption(const std::string& option, const std::string& value, ShareArguments& share,
                       std::string& error)
{
    // Set even when the value is then rejected.
    share.StationGiven = true;
    if (option == "--station-location") {
        share.Location = ParseStationLocation(value);
        error = share.Location ? ""
                               : "--station-location needs DD.ddN,DDD.ddE or a Maidenhead "
                                 "locator, not " +
                                     value;
    } else if (option == "--norad-id") {
        share.NoradId = WholeNumber<long long>(value, 1, kMaxNoradId);
        error = share.NoradId ? "" : "--norad-id needs a catalogue number, not " + value;
    } else if (option == "--sids-spool-limit") {
        const auto mb = WholeNumber<std::uint64_t>(value, 1, kMaxSpoolLimitMb);
        // A rejected size keeps the value held before.
        share.SpoolLimitMb = mb.value_or(share.SpoolLimitMb);
        error = mb ? "" : "--sids-spool-limit needs a size in MB, not " + value;
    } else if (option == "--sids-ca") {
        share.CaFile = value;
    } else {
        // Only --sids-wait reaches this branch, since TakeShareOption passes no other station
        // option through.
        const auto seconds = WholeNumber<int>(value, 0, kMaxWaitSeconds);
        share.WaitSeconds = seconds.value_or(share.WaitSeconds);
        error = seconds ? "" : "--sids-wait needs a number of seconds, not " + value;
    }
    return error.empty();
}

constexpr std::string_view kStationOptions[] = {"--station-location", "--norad-id",
                                                "--sids-spool-limit", "--sids-ca", "--sids-wait"};

// Appends one member, "url":{"posted":n,"waiting":n,"refused":n,"dropped":n}, in the same compact
// form nlohmann::json's dump would give.
void AppendServerJson(std::string& line, const ServerShare& server)
{
    AppendJsonString(line, server.Url);
    line += ":{\"posted\":";
    AppendJsonInteger(line, server.Posted);
    line += ",\"waiting\":";
    AppendJsonInteger(line, server.Waiting);
    line += ",\"refused\":";
    AppendJsonInteger(line, server.Refused);
    line += ",\"dropped\":";
    AppendJsonInteger(line, server.Dropped);
    line += '}';
}

void SayServer(const ServerShare& server, std::string_view program, std::ostream& err)
{
    err << program << ": " << server.Url << ": ";
    if (!server.SpoolUsable) {
        err << "its spool in " << SpoolFolder() << " cannot be written; nothing was shared\n";
        return;
    }
    err << server.Posted << " posted, " << server.Waiting << " waiting, " << server.Refused
        << " refused";
    // The cause is named only when frames are still waiting and a post failed.
    if (server.Waiting > 0 && server.LastFailure != PostFailure::None) {
        err << " (" << ShareFailureText(server) << "; they go with the next run)";
    }
    err << '\n';
    if (server.Refused > 0) {
        err << program << ": " << server.Url << " refused frames (" << server.LastRefusalStatus
            << (server.LastRefusal.empty() ? "" : ": " + server.LastRefusal)
            << "); they are kept aside, not sent again\n";
    }
    if (server.Dropped > 0) {
        err << program << ": " << server.Url << ": " << server.Dropped
            << " frames dropped from its full spool (--sids-spool-limit)\n";
    }
}

}  // namespace

const char* const kShareUsage =
    "  --sids URL        share the satellite's AX.25 frames with this telemetry\n"
    "                    server (repeatable); frames wait in a spool under\n"
    "                    $XDG_STATE_HOME/corvane until it takes them\n"
    "  --station-location PLACE  the station's place: 48.15N,11.58E or a\n"
    "                    Maidenhead locator (JN58td)\n"
    "  --norad-id N      the satellite's catalogue number (default: the\n"
    "                    definition's satellite: norad_id)\n"
    "  --sids-spool-limit MB  the most a server's spool holds (default 100);\n"
    "                    past it the oldest frames are dropped and counted\n"
    "  --sids-ca FILE    trust this CA too for HTTPS servers\n"
    "  --sids-wait SECONDS  wait this long at the end for the servers\n"
    "                    (default 30)\n";

// NotMine leaves i untouched, so the caller can try its own options; on Taken, i points at the
// value that was consumed.
ShareTake TakeShareOption(const std::vector<std::string>& arguments, std::size_t& i,
                          ShareArguments& share, std::string& error)
{
    const std::string& option = arguments[i];
    const bool station = std::find(std::begin(kStationOptions), std::end(kStationOptions),
                                   option) != std::end(kStationOptions);
    if (option != "--sids" && !station) {
        return ShareTake::NotMine;
    }
    const auto value = TakeValue(arguments, i, error);
    if (!value) {
        return ShareTake::Error;
    }
    // The option is --sids itself, whose value is a server URL.
    if (!station) {
        if (!IsServerUrl(*value)) {
            error =
                "--sids needs an http:// or https:// URL without a user name or password, "
                "not " +
                *value;
            return ShareTake::Error;
        }
        share.Servers.push_back(*value);
        return ShareTake::Taken;
    }
    return TakeStationOption(option, *value, share, error) ? ShareTake::Taken : ShareTake::Error;
}

std::variant<SharingSettings, std::string> SharingSettingsFor(
    const ShareArguments& share, const SpacecraftDefinition& definition,
    const std::string& callSign)
{
    // The checks run in order (call sign, then place, then catalogue number), and the first one
    // that is missing is the only error returned.
    if (callSign.empty() || callSign == kDefaultCallSign) {
        return std::string(
                   "--sids needs the station's own call sign (--call-sign or "
                   "corvane.ini), not the default ") +
               kDefaultCallSign;
    }
    if (!share.Location) {
        return std::string("--sids needs the station's place (--station-location)");
    }
    std::optional<long long> norad = share.NoradId;
    // --norad-id takes precedence over the definition's norad_id.
    if (!norad && definition.Satellite) {
        norad = definition.Satellite->NoradId;
    }
    if (!norad) {
        return std::string(
            "--sids needs the satellite's catalogue number (--norad-id, or "
            "satellite: norad_id in the definition)");
    }
    SharingSettings settings;
    settings.Servers = share.Servers;
    // The call sign is held as Windows-1252 bytes and converted to UTF-8 for the station settings.
    settings.Station = {Cp1252ToUtf8(callSign), *share.Location, *norad};
    settings.SatelliteCall = definition.Satellite && !definition.Satellite->Call.empty()
                                 ? definition.Satellite->Call
                                 : kSatelliteCallDefault;
    settings.SpoolLimitBytes = share.SpoolLimitMb * kBytesPerMb;
    settings.CaFile = share.CaFile;
    settings.SpoolFolder = SpoolFolder();
    return settings;
}

bool FinishSharing(FrameSharing& sharing, int waitSeconds, std::string_view program, bool json,
                   std::ostream& out, std::ostream& err)
{
    // Waits at most waitSeconds for the spools to empty, then stops the sharing before reading the
    // final counts.
    sharing.WaitUntilSent(std::chrono::seconds(waitSeconds));
    sharing.Stop();
    const std::vector<ServerShare> servers = sharing.Servers();
    bool refused = false;
    std::string line = "{\"shared\":{";
    for (const ServerShare& server : servers) {
        SayServer(server, program, err);
        // An unusable spool counts as a failure, just as a refused frame does.
        refused = refused || server.Refused > 0 || !server.SpoolUsable;
        // The line ends in '{' only before the first server, so every later server is preceded by
        // a comma.
        if (line.back() != '{') {
            line += ',';
        }
        AppendServerJson(line, server);
    }
    line += "},\"without_time\":";
    AppendJsonInteger(line, sharing.WithoutTime());
    line += '}';
    // An empty text means there were no frames without a time, and nothing is printed.
    if (const std::string words = WithoutTimeText(sharing.WithoutTime()); !words.empty()) {
        err << program << ": " << words << '\n';
    }
    if (json) {
        out << line << '\n';
    }
    // True when any server refused a frame or could not use its spool.
    return refused;
}

}  // namespace corvane
