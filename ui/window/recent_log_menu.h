// SPDX-License-Identifier: GPL-3.0-or-later
// "File" / "Open Recent": one entry per recent log, newest first, numbered
// 1 to 8. Choosing an entry asks for the log to be opened; a log that is no
// longer there is dropped from the list and reported instead. The menu is
// usable only while "Open" is, and only when it lists a log.
#pragma once

#include <QMenu>
#include <array>

#include "ui/window/recent_logs.h"

namespace corvane {

class RecentLogMenu : public QMenu {
    Q_OBJECT
public:
    explicit RecentLogMenu(QWidget* parent = nullptr);

    // A log was opened: it goes to the top of the list.
    void Add(const QString& path);
    void SetOpenAllowed(bool allowed);

signals:
    void LogChosen(const QString& path);
    // The words for the user when the chosen log is gone.
    void LogMissing(const QString& message);

private:
    void Choose(int entry);
    void Refresh();

    RecentLogs logs_;
    // A fixed set of entries, shown or hidden: an entry is never deleted
    // while its own click is being handled.
    std::array<QAction*, RecentLogs::kCapacity> entries_{};
    bool openAllowed_ = true;
};

}  // namespace corvane
