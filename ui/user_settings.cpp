// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/user_settings.h"

namespace corvane {
namespace {

// Named here rather than taken from the application object, so the store is
// the same for the program and for anything else that builds its windows.
constexpr const char* kOrganisation = "corvane";
constexpr const char* kApplication = "corvane";

}  // namespace

std::unique_ptr<QSettings> OpenUserSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganisation,
                                       kApplication);
}

}  // namespace corvane
