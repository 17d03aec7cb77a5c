// SPDX-License-Identifier: GPL-3.0-or-later
// The seven housekeeping channels of the boot loader telemetry: their names
// and units as shown and written. Their calibrations are part of the
// spacecraft definition.
#pragma once

#include <array>
#include <string>

namespace corvane {

inline constexpr int kChannelCount = 7;

// Names are padded with spaces to 19 characters; the padding is part of the
// name wherever it is shown or written. Texts are Windows-1252 bytes.
struct ChannelInfo {
    std::string Name;
    std::string Unit;

    bool operator==(const ChannelInfo&) const = default;
};

const std::array<ChannelInfo, kChannelCount>& DefaultChannelTable();

}  // namespace corvane
