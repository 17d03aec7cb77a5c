// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's status line and its words: a hint before the first
// run, the progress of a run in percent of its log, a one-line summary of
// each run's counts and outcome, or whatever else the window has to say.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

QT_BEGIN_NAMESPACE
class QStatusBar;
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

// The line takes the stretching room of the window's status bar and starts
// with the hint; a text wider than the line loses its middle, and the whole
// of it is the line's tool tip.
class StatusLine : public QObject {
    Q_OBJECT
public:
    StatusLine(QStatusBar& bar, QObject* parent);

    void ShowProgress(const QString& logName, std::uint64_t bytesDone, std::uint64_t bytesTotal);
    void ShowRunSummary(const QString& logName, const RunResult& result, std::int64_t elapsedMs,
                        const QString& viewLogName);
    void Say(const QString& text);

private:
    ElidedLabel* label_;
};

}  // namespace corvane
