// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/status_line.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <cstring>
#include <numeric>

#include "decode/kiss_frame_reader.h"
#include "output/number_format.h"
#include "runs/decode_run.h"
#include "ui/common/elided_label.h"
#include "ui/common/file_names.h"

namespace corvane {
namespace {

constexpr int kPercent = 100;
// The standing facts keep further apart than the words within one.
constexpr int kFactSpacing = 16;
constexpr double kMillisecondsPerSecond = 1000.0;

// Only a count of exactly one takes the singular, so zero takes the plural: 0 frames, 1 frame, 2
// frames.
QString Counted(std::uint64_t count, const char* singular, const char* plural)
{
    return QString("%1 %2").arg(count).arg(count == 1 ? singular : plural);
}

QString Seconds(std::int64_t elapsedMs)
{
    // Turns milliseconds into seconds and prints two decimals with the locale's separator, so 1234
    // ms shows as "1.23 s", or as "1,23 s" where the comma is the separator.
    const double seconds = static_cast<double>(elapsedMs) / kMillisecondsPerSecond;
    return QString::fromStdString(FormatFixed2(seconds, LocaleDecimalSeparator())) + " s";
}

QString TelemetryCounts(const RunCounts& counts)
{
    // When no records were found, a fixed wording takes the place of the counts, so status and
    // data figures appear only after at least one record.
    if (counts.Records == 0) {
        return "none from PACSAT to MBLCTL, no data frames";
    }
    // The data figure is the sum of the sample counts of every channel: 3, 0 and 5 samples give 8.
    const int data = std::accumulate(counts.Samples.begin(), counts.Samples.end(), 0);
    return QString("%1 (%2 status, %3 data)")
        .arg(Counted(static_cast<std::uint64_t>(counts.Records), "record", "records"))
        .arg(counts.StatusFrames)
        .arg(data);
}

QString DecodedSummary(const QString& logName, const RunResult& result, std::int64_t elapsedMs)
{
    const RunCounts& counts = result.Counts;
    QString text =
        QString("%1: %2, %3")
            .arg(logName, Counted(counts.Frames, "frame", "frames"), TelemetryCounts(counts));
    // Timestamps are named only when there were some, and the elapsed time always comes last.
    if (counts.TimeFrames > 0) {
        text += ", " +
                Counted(static_cast<std::uint64_t>(counts.TimeFrames), "timestamp", "timestamps");
    }
    return text + ", " + Seconds(elapsedMs);
}

QString StillShown(const QString& viewLogName)
{
    // An empty name adds nothing, so a failure's text ends at its reason when no earlier log is in
    // view.
    return viewLogName.isEmpty() ? QString() : "; the view still shows " + viewLogName;
}

// ": Permission denied" where the operating system gave a reason.
QString SystemReason(const RunResult& result)
{
    // An Error of 0 means the run had no system reason, so nothing is added.
    return result.Error == 0 ? QString() : QString(": ") + std::strerror(result.Error);
}

// A frame too long for a KISS log ended the run; the records before it are
// in view.
QString StoppedByLongFrame(const QString& logName, const RunResult& result)
{
    const RunCounts& counts = result.Counts;
    // If no record came before the long frame, the file is called not a KISS log rather than a log
    // cut short.
    if (counts.Records == 0) {
        return logName + " is not a KISS log";
    }
    return QString(
               "%1: stopped at byte %2: a frame longer than %3 positions; showing the %4 "
               "before it")
        .arg(logName)
        .arg(counts.Bytes)
        .arg(kFrameCapacity)
        .arg(Counted(static_cast<std::uint64_t>(counts.Records), "record", "records"));
}

}  // namespace

QString LimitEventsText(std::size_t count) { return Counted(count, "limit event", "limit events"); }

QString StartHintText() { return "Open a KISS log (File / Open) or drop one on the chart"; }

QString ProgressText(const QString& logName, std::uint64_t bytesDone, std::uint64_t bytesTotal)
{
    // A zero total gives 0 instead of dividing by zero. Integer division rounds down: 512 of 2048
    // bytes gives 25, and 2047 of 2048 gives 99.
    const std::uint64_t percent = bytesTotal == 0 ? 0 : bytesDone * kPercent / bytesTotal;
    return QString("Decoding %1: %2 %").arg(logName).arg(percent);
}

QString RunSummaryText(const QString& logName, const RunResult& result, std::int64_t elapsedMs,
                       const QString& viewLogName)
{
    switch (result.Outcome) {
        case RunOutcome::Complete: return DecodedSummary(logName, result, elapsedMs);
        case RunOutcome::Truncated:
            return DecodedSummary(logName, result, elapsedMs) +
                   "; log truncated, the tables are full";
        case RunOutcome::CannotWrite:
            if (!result.Began) {
                // Nothing of this log was read: the reason leads.
                return "cannot write " + FromFileSystem(result.FailedPath) + SystemReason(result) +
                       StillShown(viewLogName);
            }
            // Once reading had begun, the counts come first and the file that could not be written
            // is named only by its file name.
            return DecodedSummary(logName, result, elapsedMs) + "; cannot write " +
                   QFileInfo(FromFileSystem(result.FailedPath)).fileName();
        case RunOutcome::NoKissFile: return StoppedByLongFrame(logName, result);
        case RunOutcome::CannotOpenLog:
            return "cannot open " + logName + SystemReason(result) + StillShown(viewLogName);
        case RunOutcome::CannotReadLog:
            return "cannot read " + logName + " to its end" + SystemReason(result) +
                   StillShown(viewLogName);
        case RunOutcome::Stopped:
            return QString("%1: stopped after %2")
                .arg(logName, Counted(result.Counts.Frames, "frame", "frames"));
    }
    // Reached only for a value outside the listed outcomes, and then the text is empty.
    return {};
}

StatusLine::StatusLine(QStatusBar& bar, QObject* parent)
    : QObject(parent), label_(new ElidedLabel), facts_(new QWidget), message_(StartHintText())
{
    label_->setObjectName("StatusLine");
    // A stretch factor of 1 gives the label the bar's spare width.
    bar.addWidget(label_, 1);
    facts_->setObjectName("StatusFacts");
    auto* layout = new QHBoxLayout(facts_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kFactSpacing);
    // Permanent widgets sit at the right end of the bar, and temporary status bar messages do not
    // cover them.
    bar.addPermanentWidget(facts_);
    noticeTimer_.setSingleShot(true);
    // When a notice's time runs out, the timeout shows message_ again.
    connect(&noticeTimer_, &QTimer::timeout, this, &StatusLine::ShowMessage);
    ShowMessage();
}

void StatusLine::ShowProgress(const QString& logName, std::uint64_t bytesDone,
                              std::uint64_t bytesTotal)
{
    Refresh(ProgressText(logName, bytesDone, bytesTotal));
}

void StatusLine::ShowRunSummary(const QString& logName, const RunResult& result,
                                std::int64_t elapsedMs, const QString& viewLogName)
{
    Say(RunSummaryText(logName, result, elapsedMs, viewLogName));
}

void StatusLine::Say(const QString& text)
{
    // Stopping the timer ends any notice now, so the new text shows at once instead of after the
    // notice.
    noticeTimer_.stop();
    message_ = text;
    ShowMessage();
}

void StatusLine::Refresh(const QString& text)
{
    message_ = text;
    // While a notice stands, only message_ is updated, and the timeout then shows the latest
    // figures.
    if (!noticeTimer_.isActive()) {
        ShowMessage();
    }
}

void StatusLine::SayBriefly(const QString& text, int durationMs)
{
    // The notice goes straight to the label and message_ is kept. Starting the timer again makes a
    // second notice last its full time from now.
    label_->ShowText(text);
    noticeTimer_.start(durationMs);
}

void StatusLine::AddFact(QWidget* fact) { facts_->layout()->addWidget(fact); }

// The constructor, Say, Refresh and the timer's timeout all use this to show message_.
void StatusLine::ShowMessage() { label_->ShowText(message_); }

}  // namespace corvane
