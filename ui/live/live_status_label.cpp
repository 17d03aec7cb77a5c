// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/live/live_status_label.h"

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
            // msecsTo turns negative once RetryAt has passed, so the wait is floored at zero and
            // never shows as a negative count.
            const qint64 ms = std::max<qint64>(0, now.msecsTo(status.RetryAt));
            // Rounds up to whole seconds, so a wait still running never reads 0: 1500 ms gives
            // (1500 + 999) / 1000 = 2, and exactly 1000 ms gives 1.
            const qint64 seconds = (ms + kMsPerSecond - 1) / kMsPerSecond;
            const QString text = QString("reconnecting in %1 s").arg(seconds);
            // A reason, when there is one, follows the countdown in parentheses.
            return status.Reason.isEmpty() ? text : QString("%1 (%2)").arg(text, status.Reason);
        }
        case LiveState::Closed:
            return status.Reason.isEmpty() ? QString("closed")
                                           : QString("closed: %1").arg(status.Reason);
    }
    // Reached only for a value outside the four enumerators; the state part of the line is then
    // empty.
    return {};
}

QString AgeText(const QDateTime& lastFrameAt, const QDateTime& now)
{
    if (!lastFrameAt.isValid()) {
        return "no frame yet";
    }
    // Rounds down, unlike the countdown: 1999 ms since the last frame reads 1 s, and a frame
    // stamped after now reads 0.
    const qint64 seconds = std::max<qint64>(0, lastFrameAt.msecsTo(now)) / kMsPerSecond;
    return QString("last frame %1 s ago").arg(seconds);
}

}  // namespace

QString LiveStatusText(const LiveStatus& status, const QDateTime& now)
{
    // A default-constructed QLocale follows the application's default locale, so the counts get
    // its digit grouping.
    const QLocale locale;
    return QString("%1: %2 | %3 bytes, %4 frames, %5 records | %6")
        .arg(status.Source, StateText(status, now), locale.toString(qulonglong(status.Bytes)),
             locale.toString(qulonglong(status.Frames)), locale.toString(status.Records),
             AgeText(status.LastFrameAt, now));
}

LiveStatusLabel::LiveStatusLabel(QWidget* parent) : QLabel(parent) { setObjectName("LiveStatus"); }

void LiveStatusLabel::Show(const LiveStatus& status)
{
    // The clock is read in UTC at each call; the countdown and the frame age both depend on it, so
    // the text only moves on when Show is called again.
    setText(LiveStatusText(status, QDateTime::currentDateTimeUtc()));
}

}  // namespace corvane
