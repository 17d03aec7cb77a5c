// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/recent_logs.h"

#include <QFileInfo>

#include "ui/common/user_settings.h"

namespace corvane {
namespace {

constexpr const char* kRecentLogsKey = "recentLogs";

// The same log reached from another folder or through "." and ".." is the
// same entry.
QString Absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

}  // namespace

QStringList RecentLogs::Paths() const
{
    QStringList paths = OpenUserSettings()->value(kRecentLogsKey).toStringList();
    // The store is a text file the user may have edited.
    paths.removeAll(QString());
    paths.removeDuplicates();
    return paths.mid(0, kCapacity);
}

void RecentLogs::Add(const QString& path)
{
    const QString entry = Absolute(path);
    QStringList paths = Paths();
    paths.removeAll(entry);
    paths.prepend(entry);
    Store(paths.mid(0, kCapacity));
}

void RecentLogs::Remove(const QString& path)
{
    QStringList paths = Paths();
    paths.removeAll(Absolute(path));
    Store(paths);
}

void RecentLogs::Store(const QStringList& paths)
{
    OpenUserSettings()->setValue(kRecentLogsKey, paths);
}

}  // namespace corvane
