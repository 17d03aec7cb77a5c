// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop notifications for limits gone red during a live session, so an
// operator away from the window still hears of them. The desktop's
// notification service is reached over the session bus; tests put a
// notifier of their own in its place.
#pragma once

#include <QString>
#include <memory>

namespace corvane {

class LimitNotifier {
public:
    virtual ~LimitNotifier() = default;
    virtual void Notify(const QString& summary, const QString& body) = 0;
};

// The freedesktop.org notification service; a desktop without one shows
// nothing.
std::unique_ptr<LimitNotifier> MakeDesktopNotifier();

}  // namespace corvane
