// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-chart-library-bench: the two chart libraries Debian offers for the
// window's chart, measured side by side offscreen on the same data.
//
//   corvane-chart-library-bench [ROUNDS]
//
// For Qt Charts (QChartView, QLineSeries, QValueAxis / QDateTimeAxis) and
// QCustomPlot (QCPGraph with its adaptive sampling, QCPAxisTickerDateTime),
// at the size of the window's chart, it times in milliseconds (best of
// ROUNDS, default 5):
//   run_paint    the samples a full run can hold, 32767 spread over seven
//                series, put in and painted for the first time;
//   full_paint   seven series of 32767 points put in and painted;
//   time_toggle  the seven full series put in again with times for x (a gap
//                of an hour in the middle) on a date-time axis, and painted;
//   zoom_step    the x range of the seven full series narrowed by a tenth
//                and repainted;
// and prints one line of name=value figures per library.
#include <qcustomplot.h>
#include <QApplication>
#include <QDateTime>
#include <QPixmap>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/ui/bench_timing.h"

namespace {

using corvane::bench::BestOf;

constexpr int kSeriesCount = 7;
constexpr int kFullSeriesLength = 32767;
constexpr int kDefaultRounds = 5;
// The window's chart, in pixels at 96 dots per inch.
constexpr int kChartWidth = 729;
constexpr int kChartHeight = 241;
// Samples come about every ten seconds; a gap of an hour splits the series.
constexpr double kSampleSpacingS = 10.0;
constexpr double kGapS = 3600.0;
constexpr double kFirstInstantS = 1206707696.0;  // 2008-03-28 12:34:56 UTC
constexpr double kZoomFraction = 0.1;

struct Series {
    std::vector<double> sample;  // 1, 2, 3, ...
    std::vector<double> time;    // seconds since 1970 UTC
    std::vector<double> value;
};

// A channel-like wave with some noise, so adaptive sampling cannot cheat.
std::vector<Series> MakeSeries(int length)
{
    std::vector<Series> all(kSeriesCount);
    unsigned noise = 12345;
    for (int s = 0; s < kSeriesCount; ++s) {
        Series& series = all[static_cast<std::size_t>(s)];
        for (int i = 1; i <= length; ++i) {
            noise = noise * 1103515245u + 12345u;
            const double jitter = static_cast<double>((noise >> 16) % 100) / 100.0;
            series.sample.push_back(i);
            series.time.push_back(kFirstInstantS + i * kSampleSpacingS +
                                  (i > length / 2 ? kGapS : 0.0));
            series.value.push_back(10.0 * s + 5.0 * std::sin(i / 300.0) + jitter);
        }
    }
    return all;
}

class Plotter {
public:
    virtual ~Plotter() = default;
    virtual const char* Name() const = 0;
    virtual void Clear() = 0;
    virtual void ShowSamples(const std::vector<Series>& all) = 0;
    virtual void ShowTimes(const std::vector<Series>& all) = 0;
    virtual void NarrowX(double fraction) = 0;
    virtual void Paint() = 0;
};

class QtChartsPlotter : public Plotter {
public:
    QtChartsPlotter() : view_(new QChart)
    {
        view_.resize(kChartWidth, kChartHeight);
        view_.setRenderHint(QPainter::Antialiasing, false);
        view_.chart()->legend()->hide();
        for (int s = 0; s < kSeriesCount; ++s) {
            auto* series = new QLineSeries;
            view_.chart()->addSeries(series);
            series_.push_back(series);
        }
        UseXAxis(new QValueAxis);
        view_.chart()->addAxis(valueAxis_, Qt::AlignLeft);
        for (QLineSeries* series : series_) {
            series->attachAxis(valueAxis_);
        }
        view_.show();
    }
    const char* Name() const override { return "qtcharts"; }
    void Clear() override
    {
        for (QLineSeries* series : series_) {
            series->clear();
        }
        Paint();
    }
    void ShowSamples(const std::vector<Series>& all) override
    {
        if (qobject_cast<QDateTimeAxis*>(xAxis_) != nullptr) {
            UseXAxis(new QValueAxis);
        }
        Fill(all, &Series::sample);
        xAxis_->setRange(1, static_cast<double>(all[0].sample.size()));
    }
    void ShowTimes(const std::vector<Series>& all) override
    {
        UseXAxis(new QDateTimeAxis);
        static_cast<QDateTimeAxis*>(xAxis_)->setFormat("hh:mm:ss");
        Fill(all, &Series::time, 1000.0);
        xAxis_->setRange(QDateTime::fromMSecsSinceEpoch(
                             static_cast<qint64>(all[0].time.front() * 1000), Qt::UTC),
                         QDateTime::fromMSecsSinceEpoch(
                             static_cast<qint64>(all[0].time.back() * 1000), Qt::UTC));
    }
    void NarrowX(double fraction) override
    {
        if (auto* axis = qobject_cast<QValueAxis*>(xAxis_)) {
            const double span = axis->max() - axis->min();
            axis->setRange(axis->min() + span * fraction / 2, axis->max() - span * fraction / 2);
        }
    }
    void Paint() override { view_.grab(); }

private:
    void UseXAxis(QAbstractAxis* axis)
    {
        if (xAxis_ != nullptr) {
            view_.chart()->removeAxis(xAxis_);
            delete xAxis_;
        }
        xAxis_ = axis;
        view_.chart()->addAxis(xAxis_, Qt::AlignBottom);
        for (QLineSeries* series : series_) {
            series->attachAxis(xAxis_);
        }
    }
    void Fill(const std::vector<Series>& all, std::vector<double> Series::*x, double scale = 1.0)
    {
        double low = 1e300;
        double high = -1e300;
        for (int s = 0; s < kSeriesCount; ++s) {
            const Series& source = all[static_cast<std::size_t>(s)];
            QList<QPointF> points;
            points.reserve(static_cast<qsizetype>(source.value.size()));
            for (std::size_t i = 0; i < source.value.size(); ++i) {
                points.append(QPointF((source.*x)[i] * scale, source.value[i]));
                low = std::min(low, source.value[i]);
                high = std::max(high, source.value[i]);
            }
            series_[static_cast<std::size_t>(s)]->replace(points);
        }
        valueAxis_->setRange(low, high);
    }

    QChartView view_;
    std::vector<QLineSeries*> series_;
    QAbstractAxis* xAxis_ = nullptr;
    QValueAxis* valueAxis_ = new QValueAxis;
};

class QCustomPlotPlotter : public Plotter {
public:
    QCustomPlotPlotter()
    {
        plot_.resize(kChartWidth, kChartHeight);
        for (int s = 0; s < kSeriesCount; ++s) {
            plot_.addGraph();
        }
        plot_.show();
    }
    const char* Name() const override { return "qcustomplot"; }
    void Clear() override
    {
        for (int s = 0; s < kSeriesCount; ++s) {
            plot_.graph(s)->data()->clear();
        }
        Paint();
    }
    void ShowSamples(const std::vector<Series>& all) override
    {
        plot_.xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        Fill(all, &Series::sample);
    }
    void ShowTimes(const std::vector<Series>& all) override
    {
        auto ticker = QSharedPointer<QCPAxisTickerDateTime>(new QCPAxisTickerDateTime);
        ticker->setDateTimeSpec(Qt::UTC);
        ticker->setDateTimeFormat("hh:mm:ss");
        plot_.xAxis->setTicker(ticker);
        Fill(all, &Series::time, true);
    }
    void NarrowX(double fraction) override
    {
        const QCPRange range = plot_.xAxis->range();
        plot_.xAxis->setRange(range.lower + range.size() * fraction / 2,
                              range.upper - range.size() * fraction / 2);
    }
    void Paint() override
    {
        plot_.replot(QCustomPlot::rpImmediateRefresh);
        plot_.grab();
    }

private:
    void Fill(const std::vector<Series>& all, std::vector<double> Series::*x, bool gaps = false)
    {
        for (int s = 0; s < kSeriesCount; ++s) {
            const Series& source = all[static_cast<std::size_t>(s)];
            QVector<QCPGraphData> data;
            data.reserve(static_cast<qsizetype>(source.value.size()) + 1);
            for (std::size_t i = 0; i < source.value.size(); ++i) {
                // A point without a value between two passes breaks the line.
                if (gaps && i > 0 && (source.*x)[i] - (source.*x)[i - 1] > kGapS / 2) {
                    data.append(QCPGraphData((source.*x)[i] - 1.0, qQNaN()));
                }
                data.append(QCPGraphData((source.*x)[i], source.value[i]));
            }
            plot_.graph(s)->data()->set(data, true);
        }
        plot_.rescaleAxes();
    }

    QCustomPlot plot_;
};

void Measure(Plotter& plotter, int rounds)
{
    const std::vector<Series> run = MakeSeries(kFullSeriesLength / kSeriesCount);
    const std::vector<Series> full = MakeSeries(kFullSeriesLength);
    const auto clear = [&plotter] { plotter.Clear(); };
    const double runPaint = BestOf(rounds, clear, [&] {
        plotter.ShowSamples(run);
        plotter.Paint();
    });
    const double fullPaint = BestOf(rounds, clear, [&] {
        plotter.ShowSamples(full);
        plotter.Paint();
    });
    const double timeToggle = BestOf(
        rounds,
        [&] {
            plotter.ShowSamples(full);
            plotter.Paint();
        },
        [&] {
            plotter.ShowTimes(full);
            plotter.Paint();
        });
    plotter.ShowSamples(full);
    plotter.Paint();
    const double zoomStep = BestOf(
        rounds, [] {},
        [&] {
            plotter.NarrowX(kZoomFraction);
            plotter.Paint();
        });
    std::printf(
        "library=%s run_paint_ms=%.1f full_paint_ms=%.1f time_toggle_ms=%.1f zoom_step_ms=%.1f\n",
        plotter.Name(), runPaint, fullPaint, timeToggle, zoomStep);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    {
        QCustomPlotPlotter plotter;
        Measure(plotter, rounds);
    }
    {
        QtChartsPlotter plotter;
        Measure(plotter, rounds);
    }
    return 0;
}
