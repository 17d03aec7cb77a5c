// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-chart-bench: speed figures of the operator's chart in the real
// main window, offscreen.
//
//   corvane-chart-bench [ROUNDS]
//
// Decodes a log holding the most samples a run can hold (32767 data frames
// spread over the seven channels, a pass of timestamps, an hour's gap, a
// second pass), then times in milliseconds, best of ROUNDS (default 5):
//   run_all_channels  checking the six other channels in the "Chart" menu
//                     and the first paint of all seven;
//   run_first_paint   the first paint of those seven series alone;
//   synthetic_paint   seven synthetic series of 32767 points put on the
//                     chart and painted;
//   time_toggle       the run's seven series switched to the time axis and
//                     painted (and time_toggle_back, to the sample axis);
//   zoom_step         one wheel step of zoom and its repaint, all seven
//                     series of the run shown (on the sample and time axis);
//   pan_step          one step of a pan dragged with the middle button, and
//                     its repaint;
//   readout_step      the mouse moved by a few pixels over the plot: the
//                     nearest point found, marked and read out.
// Prints one line of name=value figures.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "bench/ui/bench_scratch.h"
#include "bench/ui/bench_timing.h"
#include "model/telemetry_store.h"
#include "ui/chart/channel_chart.h"
#include "ui_test_support.h"

namespace {

using corvane::bench::BestOf;

constexpr int kDefaultRounds = 5;
constexpr int kFramesPerTimestamp = 100;
constexpr int kSecondsPerTimestamp = 10;
constexpr int kGapSeconds = 3600;
constexpr std::int64_t kFirstInstantMs = 1206707696000;  // 2008-03-28 12:34:56 UTC
constexpr int kWheelStep = 120;
constexpr qreal kPanStepPixels = 20;
constexpr qreal kReadOutStepPixels = 3;

QByteArray TimestampFrame(int second)
{
    const QDateTime time =
        QDateTime::fromMSecsSinceEpoch(kFirstInstantMs + second * 1000LL, Qt::UTC);
    return "\xC0\x09\xF0Time " + time.toString("yyyy-MM-dd hh:mm:ss").toLatin1() + " UTC\xC0";
}

// 32767 data frames over the seven channels, in two passes an hour apart.
QString WriteFullRunLog(const QTemporaryDir& dir)
{
    QByteArray bytes;
    for (int k = 0; k < corvane::kTableCapacity; ++k) {
        if (k % kFramesPerTimestamp == 0) {
            const int second = k / kFramesPerTimestamp * kSecondsPerTimestamp +
                               (k >= corvane::kTableCapacity / 2 ? kGapSeconds : 0);
            bytes += TimestampFrame(second);
        }
        const char channel = char(k % corvane::kChannelCount);
        bytes += QByteArray("\xC0\x00", 2) + channel + char(0x30 + k % 64) + '\xC0';
    }
    const QString path = dir.filePath("full-run.kss");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return path;
}

std::vector<corvane::ChartSeries> SyntheticSeries()
{
    std::vector<corvane::ChartSeries> all;
    for (int s = 0; s < corvane::kChannelCount; ++s) {
        corvane::ChartSeries series;
        series.Key = corvane::SeriesKey::OfChannel(s);
        series.Name = QString("synthetic %1").arg(s);
        series.Unit = s % 2 == 0 ? "V" : "mA";
        for (int i = 0; i < corvane::kTableCapacity; ++i) {
            series.Values.push_back(10.0 * s + 5.0 * std::sin(i / 300.0) +
                                    (i * 7919 % 100) / 100.0);
            series.InstantMs.push_back(kFirstInstantMs + i * 1000LL);
        }
        all.push_back(std::move(series));
    }
    return all;
}

void Paint(corvane::ChannelChart& chart) { chart.replot(QCustomPlot::rpImmediateRefresh); }

void Wheel(corvane::ChannelChart& chart, int delta)
{
    const QPointF centre = chart.axisRect()->rect().center();
    QWheelEvent wheel(centre, chart.mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &wheel);
}

void Mouse(corvane::ChannelChart& chart, QEvent::Type type, QPointF pos, Qt::MouseButton button,
           Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, chart.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&chart, &event);
}

struct StepTimes {
    double zoom = 0;
    double pan = 0;
    double readOut = 0;
};

// A zoom step from the full view; then pan steps of a middle-button drag.
StepTimes ViewSteps(corvane::ChannelChart& chart, int rounds)
{
    StepTimes times;
    times.zoom = BestOf(
        rounds,
        [&chart] {
            chart.FitAll();
            Paint(chart);
        },
        [&chart] {
            Wheel(chart, kWheelStep);
            Paint(chart);
        });
    QPointF at = chart.axisRect()->rect().center();
    Mouse(chart, QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::MiddleButton);
    times.pan = BestOf(
        rounds, [] {},
        [&chart, &at] {
            at += QPointF(kPanStepPixels, 0);
            Mouse(chart, QEvent::MouseMove, at, Qt::NoButton, Qt::MiddleButton);
            Paint(chart);
        });
    Mouse(chart, QEvent::MouseButtonRelease, at, Qt::MiddleButton, Qt::NoButton);
    chart.FitAll();
    Paint(chart);
    at = chart.axisRect()->rect().center();
    times.readOut = BestOf(
        rounds, [] {},
        [&chart, &at] {
            at += QPointF(kReadOutStepPixels, 0);
            Mouse(chart, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        });
    return times;
}

int Run(corvane::Form1& form, int rounds)
{
    QTemporaryDir dir;
    const QString log = WriteFullRunLog(dir);
    form.findChild<QAction*>("WriteTLMFile")->setChecked(false);
    corvane::test::OpenByMenu(form, log);
    corvane::ChannelChart& chart = *form.findChild<corvane::ChannelChart*>("MSChart1");
    QAction* timeAxis = form.findChild<QAction*>("MnuChartTimeAxis");
    std::vector<QAction*> channels;
    for (int c = 0; c < corvane::kChannelCount; ++c) {
        channels.push_back(form.findChild<QAction*>(QString("MnuChartChannel_%1").arg(c)));
    }
    const auto uncheckOthers = [&] {
        for (QAction* channel : channels) {
            if (channel->isChecked() && channel != channels[1]) {
                channel->trigger();
            }
        }
        Paint(chart);
    };
    const double allChannels = BestOf(rounds, uncheckOthers, [&] {
        for (QAction* channel : channels) {
            if (!channel->isChecked()) {
                channel->trigger();
            }
        }
        Paint(chart);
    });
    const int runPoints = [&chart] {
        int points = 0;
        for (const corvane::ChartSeries& series : chart.Series()) {
            points += series.PointCount();
        }
        return points;
    }();
    const double firstPaint = BestOf(
        rounds, [&chart] { chart.SetScale(corvane::ChartScale::Samples); },
        [&chart] { Paint(chart); });
    const double toTime = BestOf(
        rounds,
        [&] {
            if (timeAxis->isChecked()) {
                timeAxis->trigger();
            }
            Paint(chart);
        },
        [&] {
            timeAxis->trigger();
            Paint(chart);
        });
    const StepTimes onTime = ViewSteps(chart, rounds);
    const double toSamples = BestOf(
        rounds,
        [&] {
            if (!timeAxis->isChecked()) {
                timeAxis->trigger();
            }
            Paint(chart);
        },
        [&] {
            timeAxis->trigger();
            Paint(chart);
        });
    const StepTimes onSamples = ViewSteps(chart, rounds);
    const std::vector<corvane::ChartSeries> synthetic = SyntheticSeries();
    const double syntheticPaint = BestOf(
        rounds,
        [&chart] {
            chart.SetSeries({});
            Paint(chart);
        },
        [&] {
            chart.SetSeries(synthetic);
            Paint(chart);
        });
    std::printf(
        "run_points=%d run_all_channels_ms=%.1f run_first_paint_ms=%.1f synthetic_paint_ms=%.1f "
        "time_toggle_ms=%.1f time_toggle_back_ms=%.1f zoom_step_ms=%.1f zoom_step_time_ms=%.1f "
        "pan_step_ms=%.1f pan_step_time_ms=%.1f readout_step_ms=%.1f readout_step_time_ms=%.1f\n",
        runPoints, allChannels, firstPaint, syntheticPaint, toTime, toSamples, onSamples.zoom,
        onTime.zoom, onSamples.pan, onTime.pan, onSamples.readOut, onTime.readOut);
    return runPoints == corvane::kTableCapacity ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    QTemporaryDir scratch;
    corvane::bench::UseScratchSettings(scratch);
    static corvane::TelemetryStore store;
    corvane::Form1 form(store);
    form.show();
    return Run(form, rounds);
}
