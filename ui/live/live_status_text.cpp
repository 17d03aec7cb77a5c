// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/live/live_status_text.h"

#include <QLocale>

namespace corvane {
namespace {

constexpr qint64 kMsPerSecond = 1000;

QString StateText(const LiveStatus& status, const QDateTime& now)
{
    switch (status.State) {
        case LiveState::Connecting: return "connecting";
        case LiveState::Connected: return "connected";
        case LiveState::Reconnecting: {
            // A retry time already past gives a negative difference, clamped here so the text
            // reads 0 s.
            const qint64 ms = std::max<qint64>(0, now.msecsTo(status.RetryAt));
            // Ceiling division: 2001 ms left shows 3 s, exactly 2000 ms shows 2 s.
            const qint64 seconds = (ms + kMsPerSecond - 1) / kMsPerSecond;
            const QString text = QString("reconnecting in %1 s").arg(seconds);
            return status.Reason.isEmpty() ? text : QString("%1 (%2)").arg(text, status.Reason);
        }
        case LiveState::Closed:
            return status.Reason.isEmpty() ? QString("closed")
                                           : QString("closed: %1").arg(status.Reason);
    }
    return {};
}

QString AgeText(const QDateTime& lastFrameAt, const QDateTime& now)
{
    if (!lastFrameAt.isValid()) {
        return "no frame yet";
    }
    // Floor division for the age: 2999 ms reads 2 s; a frame time later than now reads 0.
    const qint64 seconds = std::max<qint64>(0, lastFrameAt.msecsTo(now)) / kMsPerSecond;
    return QString("last frame %1 s ago").arg(seconds);
}

}  // namespace

bool IsNewsSince(const LiveStatus& before, const LiveStatus& now)
{
    // Bytes, Frames, Records and LastFrameAt are left out, so a change in those alone is fresher
    // figures rather than news; any difference in the five compared fields, even in the retry time
    // alone, counts.
    return before.Source != now.Source || before.State != now.State ||
           before.Reason != now.Reason || before.RetryAt != now.RetryAt ||
           before.RecordingNotice != now.RecordingNotice;
}

QString LiveStatusText(const LiveStatus& status, const QDateTime& now)
{
    const QLocale locale;
    const QString session =
        QString("%1: %2 | %3 bytes, %4 frames, %5 records | %6")
            .arg(status.Source, StateText(status, now), locale.toString(qulonglong(status.Bytes)),
                 locale.toString(qulonglong(status.Frames)), locale.toString(status.Records),
                 AgeText(status.LastFrameAt, now));
    // The notice, when present, comes first and is joined to the session text by a bar, as in
    // "notice | source: state | ...".
    return status.RecordingNotice.isEmpty() ? session : status.RecordingNotice + " | " + session;
}

}  // namespace corvane
