// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's settings store of the window program, in the user's configuration
// folder ($XDG_CONFIG_HOME/corvane/corvane.conf on Linux): what the window
// remembers between starts beyond the call sign, which stays in corvane.ini.
#pragma once

#include <QSettings>
#include <memory>

namespace corvane {

std::unique_ptr<QSettings> OpenUserSettings();

}  // namespace corvane
