// SPDX-License-Identifier: GPL-3.0-or-later
// File-system names as the window shows them: the bytes the core keeps,
// read in the file system's encoding.
#pragma once

#include <QFile>
#include <QString>
#include <string>

namespace corvane {

inline QString FromFileSystem(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace corvane
