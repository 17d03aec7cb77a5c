// SPDX-License-Identifier: GPL-3.0-or-later
// The two x-axis tickers of the operator's chart.
//
// SampleLabelTicker labels sample numbers with the texts the window gives
// them, evenly spaced from number 1 on, only as many as fit side by side in
// the axis' width, and none that repeats its neighbour's text. UtcTicker is the library's date-time
// ticker in UTC whose label format follows the tick step: dates for steps of days, dates with times
// when the range crosses midnight, seconds and milliseconds when the ticks are that close.
#pragma once

#include <qcustomplot.h>
#include <QFont>
#include <QPointer>
#include <functional>

namespace corvane {

class SampleLabelTicker : public QCPAxisTicker {
public:
    explicit SampleLabelTicker(QCPAxis* axis) : axis_(axis) {}

    void SetLabels(std::function<QString(int)> labelOf) { labelOf_ = std::move(labelOf); }
    // Numbers past the last charted one get no label.
    void SetLastNumber(int last) { lastNumber_ = last; }

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double) override { return 0; }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;

private:
    int LabelCapacity() const;

    QPointer<QCPAxis> axis_;
    std::function<QString(int)> labelOf_;
    int lastNumber_ = 0;
};

class UtcTicker : public QCPAxisTickerDateTime {
public:
    UtcTicker();

protected:
    double getTickStep(const QCPRange& range) override;
};

// Seconds since 1970 UTC, the key of the time scale.
double InstantKey(std::int64_t instantMs);

}  // namespace corvane
