// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's settings store of the window program, in the user's configuration
// folder ($XDG_CONFIG_HOME/corvane/corvane.conf on Linux): what the window
// remembers between starts beyond the call sign, which stays in corvane.ini.
#pragma once

#include <QSettings>
#include <memory>

namespace corvane {

// Named here rather than taken from the application object, so the store is
// the same for the program and for anything else that builds its windows.
inline constexpr const char* kUserSettingsOrganisation = "corvane";
inline constexpr const char* kUserSettingsApplication = "corvane";

std::unique_ptr<QSettings> OpenUserSettings();

// "Settings / Keep Passes in Archive": on unless the user turned it off.
inline constexpr const char* kKeepPassesKey = "archive/keepPasses";

}  // namespace corvane
