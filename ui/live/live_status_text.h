// SPDX-License-Identifier: GPL-3.0-or-later
// The live session's message in the status bar: a standing notice about
// its recording when there is one, the source, its state (connecting,
// connected, reconnecting in N s, closed and why), the bytes, frames and
// records received and the age of the last frame.
#pragma once

#include <QDateTime>
#include <QString>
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
    // What became of the recording ("Cannot record: ...; retrying"); it
    // leads, so the middle of a long line is what a narrow bar leaves out.
    QString RecordingNotice;
};

// Whether `now` says more than fresher figures since `before`: another
// state, reason or recording notice.
bool IsNewsSince(const LiveStatus& before, const LiveStatus& now);

// The status line for `status` as it reads at `now`.
QString LiveStatusText(const LiveStatus& status, const QDateTime& now);

}  // namespace corvane
