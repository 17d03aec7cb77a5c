// SPDX-License-Identifier: GPL-3.0-or-later
// The call-sign settings file "corvane.ini" in the current directory: one
// line, the call sign, read once at start and rewritten on every change.
#pragma once

#include <optional>
#include <string>

namespace corvane {

inline constexpr const char* kSettingsFileName = "corvane.ini";
inline constexpr const char* kDefaultCallSign = "QX7ZB";

// The current directory, or "Error" when the system cannot tell it.
std::string CurrentDirectory();

// The first line of the file (up to CR or LF), or nothing when the file
// cannot be read or holds no line at all.
std::optional<std::string> ReadSettingsLine(const std::string& path);

struct LoadedSettings {
    std::string Path;           // the settings file in the current directory
    std::string CallSign;       // the text for the call-sign box
    std::string UnwrittenPath;  // the default file that could not be written, if any
};

// Reads the call sign from the settings file in the current directory. A
// file that cannot be read is created anew with the default call sign; the
// box then stays empty until the next start.
LoadedSettings LoadSettings();

// Replaces the settings file at `path` with the one line `callSign`. False
// on failure.
bool SaveSettings(const std::string& path, const std::string& callSign);

}  // namespace corvane
