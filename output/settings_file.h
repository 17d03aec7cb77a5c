// SPDX-License-Identifier: GPL-3.0-or-later
// The call-sign settings file "corvane.ini" in the current directory: one
// line, the call sign, read once at start and rewritten on every change.
#pragma once

#include <optional>
#include <string>

namespace corvane {

struct TelemetryStore;

inline constexpr const char* kSettingsFileName = "corvane.ini";
inline constexpr const char* kDefaultCallSign = "QX7ZB";

// The current directory, or "Error" when the system cannot tell it.
std::string CurrentDirectory();

// The first line of the file (up to CR or LF), or nothing when the file
// cannot be read or holds no line at all.
std::optional<std::string> ReadSettingsLine(const std::string& path);

struct LoadedSettings {
    std::string CallSign;       // the text for the call-sign box
    std::string UnwrittenPath;  // the default file that could not be written, if any
};

// Sets SettingsPath and reads the call sign. A file that cannot be read is
// created anew with the default call sign; the box then stays empty until
// the next start.
LoadedSettings LoadSettings(TelemetryStore& store);

// Replaces the settings file with the one line `callSign`. False on failure.
bool SaveSettings(const TelemetryStore& store, const std::string& callSign);

}  // namespace corvane
