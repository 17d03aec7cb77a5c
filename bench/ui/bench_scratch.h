// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a window benchmark away from the user's settings: the settings file
// the window keeps in the current directory and Qt's settings store (recent
// logs, window placement) both go to a scratch folder, so a run neither
// reads nor changes them and every run starts from the same window.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

namespace corvane::bench {

inline void UseScratchSettings(const QTemporaryDir& scratch)
{
    QDir::setCurrent(scratch.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.path()));
}

}  // namespace corvane::bench
