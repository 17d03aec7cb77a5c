// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-window-bench: speed figures of the real main window, offscreen.
//
//   corvane-window-bench decode LOG   decode LOG with "Write TLM File" off
//   corvane-window-bench chart        chart one channel of 32767 samples
//
// Prints one line of name=value figures: times in milliseconds, the longest
// gap between two event-processing passes during the run, peak memory.
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "bench/ui/bench_scratch.h"
#include "model/telemetry_store.h"
#include "ui/chart/channel_chart.h"
#include "ui_test_support.h"

namespace {

// Returned for a wrong command line, apart from 0 for success and 1 for a failed decode or a short
// chart.
constexpr int kUsageStatus = 2;
// The channel charted, and the second byte of every sample frame in the generated log.
constexpr int kChartChannel = 3;
constexpr int kChartRounds = 5;

double PeakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A zero-interval timer fires once per event-processing pass, so the gaps
// between its firings are the times the window could not react.
class PassRecorder : public QObject {
public:
    explicit PassRecorder(QElapsedTimer& clock) : clock_(clock)
    {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] { Mark(); });
    }
    void Start()
    {
        // The first gap counts from Start, so a decode that blocks the loop from the outset is
        // still measured.
        last_ = clock_.nsecsElapsed();
        timer_.start();
    }
    void Stop()
    {
        // Marking before stopping closes the last gap after the final firing; this mark also
        // counts as a pass.
        Mark();
        timer_.stop();
    }
    qint64 Passes() const { return passes_; }
    double LongestGapMs() const { return static_cast<double>(longest_) / 1e6; }

private:
    void Mark()
    {
        const qint64 now = clock_.nsecsElapsed();
        // Gaps are in nanoseconds; LongestGapMs divides by 1e6.
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        ++passes_;
    }

    QElapsedTimer& clock_;
    QTimer timer_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 passes_ = 0;
};

int Decode(corvane::Form1& form, const QString& log)
{
    form.findChild<QAction*>("WriteTLMFile")->setChecked(false);
    QElapsedTimer clock;
    clock.start();
    PassRecorder recorder(clock);
    recorder.Start();
    // The timer fires only while OpenByMenu lets the event loop run, so passes and the longest gap
    // show how often the window could react during the decode.
    corvane::test::OpenByMenu(form, log);
    recorder.Stop();
    const double decodeMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::printf(
        "decode_ms=%.1f passes=%lld longest_gap_ms=%.1f records=%d outcome=%s "
        "peak_rss_mib=%.1f\n",
        decodeMs, static_cast<long long>(recorder.Passes()), recorder.LongestGapMs(),
        static_cast<int>(form.findChild<QScrollBar*>("HScroll1")->maximum()),
        form.LastRunResult().IsComplete() ? "complete" : "failed", PeakRssMiB());
    return form.LastRunResult().IsComplete() ? 0 : 1;
}

// A log with one full channel, timestamped every 100 samples.
QString WriteFullChannelLog(const QTemporaryDir& dir)
{
    QByteArray bytes;
    // Every hundredth sample is preceded by a time frame with minute 10 + k / 1000 and second (k /
    // 100 % 10) × 6, so k = 1300 gets 12:11:18.
    for (int k = 0; k < corvane::kTableCapacity; ++k) {
        if (k % 100 == 0) {
            bytes += QByteArray("\xC0\x09\xF0Time 2008-03-28 12:") +
                     QByteArray::number(10 + k / 1000).rightJustified(2, '0') + ":" +
                     QByteArray::number(k / 100 % 10 * 6).rightJustified(2, '0') + " UTC\xC0";
        }
        // The explicit length 2 keeps the zero byte, where a plain C string would end; each
        // sample's value is 0x30 + k % 64, cycling through 64 values.
        bytes += QByteArray("\xC0\x00", 2) + char(kChartChannel) + char(0x30 + k % 64) + '\xC0';
    }
    const QString path = dir.filePath("full.kss");
    QFile file(path);
    // The path is returned whether or not the file could be written.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return path;
}

int Chart(corvane::Form1& form)
{
    QTemporaryDir dir;
    const QString log = WriteFullChannelLog(dir);
    form.findChild<QAction*>("WriteTLMFile")->setChecked(false);
    corvane::test::OpenByMenu(form, log);
    // The controls are found before the clock runs.
    auto* firstOption = form.findChild<QRadioButton*>("Option1_0");
    auto* chartOption = form.findChild<QRadioButton*>(QString("Option1_%1").arg(kChartChannel));
    auto* chart = form.findChild<corvane::ChannelChart*>("MSChart1");
    double best = 1e9;
    double bestWithPaint = 1e9;
    for (int round = 0; round < kChartRounds; ++round) {
        // Switching to the first channel makes the timed click a real change of channel, and
        // processEvents settles that switch outside the timed span.
        firstOption->click();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        chartOption->click();
        // best covers the click alone; bestWithPaint adds a replot and a grab, which renders the
        // chart into a pixmap.
        best = std::min(best, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        chart->replot();
        chart->grab();
        bestWithPaint = std::min(bestWithPaint, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("points=%d chart_ms=%.1f chart_and_paint_ms=%.1f peak_rss_mib=%.1f\n",
                chart->PointCount(), best, bestWithPaint, PeakRssMiB());
    // Succeeds only if the chart holds one point per table slot.
    return chart->PointCount() == corvane::kTableCapacity ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // decode needs exactly LOG after it and chart nothing; any other command line gets the usage
    // line.
    const bool decode = arguments.size() == 3 && arguments[1] == "decode";
    const bool chart = arguments.size() == 2 && arguments[1] == "chart";
    if (!decode && !chart) {
        std::fputs("usage: corvane-window-bench decode LOG | chart\n", stderr);
        return kUsageStatus;
    }
    // LOG is made absolute against the current working directory.
    const QString log = decode ? QFileInfo(arguments[2]).absoluteFilePath() : QString();
    QTemporaryDir scratch;
    corvane::bench::UseScratchSettings(scratch);
    static corvane::TelemetryStore store;
    corvane::Form1 form(store);
    form.show();
    return decode ? Decode(form, log) : Chart(form);
}
