// SPDX-License-Identifier: GPL-3.0-or-later
// File-system names as the window shows them: the bytes the core keeps,
// read in the file system's encoding.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <string>

namespace corvane {

inline QString FromFileSystem(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A name the window holds as the file system spells it.
inline std::string ToFileSystem(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// What an export offers to write: the log's name with `suffix` (without
// its dot) in place of the log's own, in the log's folder; empty while
// there is no log.
inline QString BesideTheLog(const std::string& logPath, const QString& suffix)
{
    if (logPath.empty()) {
        return QString();
    }
    const QFileInfo log(FromFileSystem(logPath));
    return log.absoluteDir().filePath(log.completeBaseName() + "." + suffix);
}

}  // namespace corvane
