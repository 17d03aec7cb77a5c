// SPDX-License-Identifier: GPL-3.0-or-later
// The logs behind "File" / "Open Recent": the last eight opened, newest
// first, each once, kept as absolute paths in the user's settings store so
// they outlast the program.
#pragma once

#include <QStringList>

namespace corvane {

class RecentLogs {
public:
    static constexpr int kCapacity = 8;

    QStringList Paths() const;
    // Puts the log first; an older entry of the same log goes, and so does
    // the oldest entry beyond the capacity.
    void Add(const QString& path);
    void Remove(const QString& path);

private:
    void Store(const QStringList& paths);
};

}  // namespace corvane
