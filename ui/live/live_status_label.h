// SPDX-License-Identifier: GPL-3.0-or-later
// The live session's part of the status bar: the source, its state
// (connecting, connected, reconnecting in N s, closed and why), the bytes,
// frames and records received and the age of the last frame.
#pragma once

#include <QDateTime>
#include <QLabel>
#include <cstdint>

namespace corvane {

enum class LiveState { Connecting, Connected, Reconnecting, Closed };

struct LiveStatus {
    QString Source;
    LiveState State = LiveState::Closed;
    QString Reason;     // why the source was lost or the session closed
    QDateTime RetryAt;  // Reconnecting: when the next attempt comes
    std::uint64_t Bytes = 0;
    std::uint64_t Frames = 0;
    int Records = 0;
    QDateTime LastFrameAt;  // invalid before the first frame
};

// The status line for `status` as it reads at `now`.
QString LiveStatusText(const LiveStatus& status, const QDateTime& now);

class LiveStatusLabel : public QLabel {
    Q_OBJECT
public:
    explicit LiveStatusLabel(QWidget* parent = nullptr);

    void Show(const LiveStatus& status);
};

}  // namespace corvane
