// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shares with the community's telemetry servers: whether
// it shares, the servers' URLs, the station's place as the operator typed
// it and the satellite's catalogue number (0: the definition's).
#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

struct ShareSettings {
    bool Enabled = false;
    QStringList Servers;
    QString Location;    // "48.15N,11.58E" or a Maidenhead locator
    qint64 NoradId = 0;  // 0: the definition's satellite: norad_id
};

}  // namespace corvane
