// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/user_settings.h"

namespace corvane {

std::unique_ptr<QSettings> OpenUserSettings()
{
    // Each call opens a new QSettings on the same user-scope store in the platform's native
    // format.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       kUserSettingsOrganisation, kUserSettingsApplication);
}

}  // namespace corvane
