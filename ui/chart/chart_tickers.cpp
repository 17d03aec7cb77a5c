// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_tickers.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace corvane {
namespace {

// Room kept beside the plot for the value axis and the margins, in pixels,
// until the plot has been laid out once.
constexpr int kPlotSideRoom = 90;
// Gap between two labels, in widths of "0".
constexpr int kLabelGapDigits = 3;
// Labels are times of day (eight characters) or sample numbers.
constexpr qsizetype kTimeOfDayLength = 8;

constexpr double kMillisecondsPerSecond = 1000.0;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kSecondsPerDay = 86400.0;

int FirstNumber(const QCPRange& range) { return std::max(1, int(std::ceil(range.lower))); }

}  // namespace

double SampleLabelTicker::getTickStep(const QCPRange& range)
{
    const int last = std::min(lastNumber_, int(std::floor(range.upper)));
    const int count = last - FirstNumber(range) + 1;
    const int capacity = LabelCapacity();
    return std::max(1, (count + capacity - 1) / capacity);
}

QVector<double> SampleLabelTicker::createTickVector(double tickStep, const QCPRange& range)
{
    const int step = std::max(1, int(tickStep));
    const int last = std::min(lastNumber_, int(std::floor(range.upper)));
    // Labelled numbers are 1, 1 + step, 1 + 2 step, ... whatever the range.
    const int first = FirstNumber(range);
    // Many samples can share a timestamp: a tick that would repeat the
    // label before it is left out.
    QVector<double> ticks;
    QString before;
    for (int n = first + (step - (first - 1) % step) % step; n <= last; n += step) {
        const QString label = getTickLabel(n, QLocale(), QChar(), 0);
        if (ticks.isEmpty() || label != before) {
            ticks.append(n);
            before = label;
        }
    }
    return ticks;
}

QString SampleLabelTicker::getTickLabel(double tick, const QLocale&, QChar, int)
{
    const int n = int(std::lround(tick));
    return labelOf_ ? labelOf_(n) : QString::number(n);
}

int SampleLabelTicker::LabelCapacity() const
{
    if (axis_ == nullptr) {
        return 1;
    }
    const int laidOut = axis_->axisRect()->width();
    const int width = laidOut > 0 ? laidOut : axis_->parentPlot()->width() - kPlotSideRoom;
    const QFontMetrics metrics(axis_->tickLabelFont());
    const qsizetype widest = std::max(kTimeOfDayLength, QString::number(lastNumber_).size());
    const int labelWidth = metrics.horizontalAdvance(QString(widest, '0')) +
                           kLabelGapDigits * metrics.horizontalAdvance('0');
    return std::max(1, width / labelWidth);
}

UtcTicker::UtcTicker() { setDateTimeSpec(Qt::UTC); }

double UtcTicker::getTickStep(const QCPRange& range)
{
    const double step = QCPAxisTickerDateTime::getTickStep(range);
    const bool acrossDays =
        std::floor(range.lower / kSecondsPerDay) != std::floor(range.upper / kSecondsPerDay);
    if (step >= kSecondsPerDay) {
        mDateTimeFormat = "yyyy-MM-dd";
    } else if (step >= kSecondsPerMinute) {
        mDateTimeFormat = acrossDays ? "yyyy-MM-dd hh:mm" : "hh:mm";
    } else if (step >= 1.0) {
        mDateTimeFormat = acrossDays ? "yyyy-MM-dd hh:mm:ss" : "hh:mm:ss";
    } else {
        mDateTimeFormat = "hh:mm:ss.zzz";
    }
    return step;
}

double InstantKey(std::int64_t instantMs) { return double(instantMs) / kMillisecondsPerSecond; }

}  // namespace corvane
