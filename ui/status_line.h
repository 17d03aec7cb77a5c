// SPDX-License-Identifier: GPL-3.0-or-later
// The words of the main window's status bar: a hint before the first run,
// the progress of a run in percent of its log, and a one-line summary of
// each run's counts and outcome.
#pragma once

#include <QString>
#include <cstdint>

namespace corvane {

struct RunResult;

QString StartHintText();

// "Decoding example.kss: 42 %"
QString ProgressText(const QString& logName, std::uint64_t bytesDone, std::uint64_t bytesTotal);

// What a run found, under the log's file name. `viewLogName` names the log
// whose records the window still shows when this run left them in view
// (empty when none).
QString RunSummaryText(const QString& logName, const RunResult& result, std::int64_t elapsedMs,
                       const QString& viewLogName);

}  // namespace corvane
