// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/live/limit_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace corvane {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kApplication = "Corvane";
constexpr const char* kIcon = "dialog-warning";
// The freedesktop notification spec reads an expiry of -1 as "let the server decide how long the
// notification stays".
constexpr int kServerDefaultTimeout = -1;

class DesktopNotifier final : public LimitNotifier {
public:
    // Sent without waiting for an answer: a slow or missing service never
    // holds up the window.
    void Notify(const QString& summary, const QString& body) override
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
        // The arguments follow the spec's Notify signature: application name, a replaces-id of 0
        // (a new notification rather than a replacement), icon, summary, body, no actions, no
        // hints, then the expiry. The unsigned 0u and the int timeout give the D-Bus types the
        // method expects.
        call << QString(kApplication) << 0u << QString(kIcon) << summary << body << QStringList()
             << QVariantMap() << kServerDefaultTimeout;
        // send() returns once the call is queued, and no reply is read. A failing or absent
        // service therefore goes unseen here.
        QDBusConnection::sessionBus().send(call);
    }
};

}  // namespace

std::unique_ptr<LimitNotifier> MakeDesktopNotifier() { return std::make_unique<DesktopNotifier>(); }

}  // namespace corvane
