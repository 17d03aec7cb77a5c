// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a window benchmark away from the user's settings: the settings file
// the window keeps in the current directory and Qt's settings store (recent
// logs, window placement) both go to a scratch folder, so a run neither
// reads nor changes them and every run starts from the same window. The
// window keeps no passes in an archive, whose writes would be measured too.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include "ui/common/user_settings.h"

namespace corvane::bench {

inline void UseScratchSettings(const QTemporaryDir& scratch)
{
    QDir::setCurrent(scratch.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.path() + "/data"));
    qputenv("XDG_STATE_HOME", QFile::encodeName(scratch.path() + "/state"));
    OpenUserSettings()->setValue(kKeepPassesKey, false);
}

}  // namespace corvane::bench
