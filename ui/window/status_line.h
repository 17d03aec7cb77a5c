// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's status bar and its words. One message area says the
// latest of: a hint before the first run, the progress of a run in percent
// of its log, a one-line summary of each run's counts and outcome, the live
// session, a failure; a new message replaces the one before. A brief notice
// stands over the message for a few seconds. On the right, a lasting area
// holds standing facts that no message replaces.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <cstdint>

QT_BEGIN_NAMESPACE
class QStatusBar;
class QWidget;
QT_END_NAMESPACE

namespace corvane {

class ElidedLabel;
struct RunResult;

QString StartHintText();

// "Decoding example.kss: 42 %"
QString ProgressText(const QString& logName, std::uint64_t bytesDone, std::uint64_t bytesTotal);

// What a run found, under the log's file name. `viewLogName` names the log
// whose records the window still shows when this run left them in view
// (empty when none).
QString RunSummaryText(const QString& logName, const RunResult& result, std::int64_t elapsedMs,
                       const QString& viewLogName);

// "3 limit events", "1 limit event"
QString LimitEventsText(std::size_t count);

// The message area takes the stretching room of the window's status bar
// and starts with the hint; a text wider than the area loses its middle,
// and the whole of it is the area's tool tip.
class StatusLine : public QObject {
    Q_OBJECT
public:
    StatusLine(QStatusBar& bar, QObject* parent);

    void ShowProgress(const QString& logName, std::uint64_t bytesDone, std::uint64_t bytesTotal);
    void ShowRunSummary(const QString& logName, const RunResult& result, std::int64_t elapsedMs,
                        const QString& viewLogName);
    // The new message, in place of the message and of a notice.
    void Say(const QString& text);
    // The message with fresher figures; while a notice stands, it follows
    // the notice.
    void Refresh(const QString& text);
    // Stands over the message for `durationMs`, then the latest message
    // returns.
    void SayBriefly(const QString& text, int durationMs);
    // A standing fact, shown on the right until the widget is deleted.
    void AddFact(QWidget* fact);

private:
    void ShowMessage();

    ElidedLabel* label_;
    QWidget* facts_;
    QString message_;
    QTimer noticeTimer_;
};

}  // namespace corvane
