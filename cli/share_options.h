// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-decode's options for sharing frames with the community's
// telemetry servers (--sids and the station's data), the settings of a
// run made from them, and the words of the report at the end: per server
// on stderr, and as a JSON line with --json.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/spacecraft_definition.h"
#include "runs/frame_sharing.h"

namespace corvane {

inline constexpr int kDefaultShareWaitSeconds = 30;

struct ShareArguments {
    std::vector<std::string> Servers;
    std::optional<StationLocation> Location;
    std::optional<long long> NoradId;
    std::uint64_t SpoolLimitMb = kDefaultSpoolLimitMb;
    std::optional<std::string> CaFile;
    int WaitSeconds = kDefaultShareWaitSeconds;
    bool StationGiven = false;  // any option other than --sids
};

enum class ShareTake { NotMine, Taken, Error };

// Takes arguments[i] (and its value, moving i on) when it is one of the
// sharing options; `error` says what is wrong with it.
ShareTake TakeShareOption(const std::vector<std::string>& arguments, std::size_t& i,
                          ShareArguments& share, std::string& error);

// The settings of a run that shares, or why it cannot share (a usage
// error): a default call sign, no location, no catalogue number.
// `callSign` is Windows-1252.
std::variant<SharingSettings, std::string> SharingSettingsFor(
    const ShareArguments& share, const SpacecraftDefinition& definition,
    const std::string& callSign);

// The usage lines of the sharing options.
extern const char* const kShareUsage;

// Waits for the servers as --sids-wait allows, stops the posting and says
// how each server stands on `err` (after `program`: ), and with `json` as
// a line {"shared": {...}} on `out`. True when a server refused a frame.
bool FinishSharing(FrameSharing& sharing, int waitSeconds, std::string_view program, bool json,
                   std::ostream& out, std::ostream& err);

}  // namespace corvane
