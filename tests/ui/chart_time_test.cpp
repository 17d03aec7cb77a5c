// SPDX-License-Identifier: GPL-3.0-or-later
// The time scale of the window's chart: every point at the UTC instant of
// its own timestamp (of any form), breaks between passes, points without a
// time left out and counted, labels that follow the range, and the sample
// scale as it was when toggled back.
#include <QAction>
#include <QDateTime>
#include <QImage>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>
#include <cmath>

#include "ui/chart/channel_chart.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Sets the time-scale menu action to `on`. It triggers the action only when its checked state
// differs, because trigger() toggles the action, so an unconditional call would flip a chart that
// is already on the wanted scale back again.
void ShowTime(Form1& form, bool on)
{
    QAction* toggle = ChartAction(form, "MnuChartTimeAxis");
    if (toggle->isChecked() != on) {
        toggle->trigger();
    }
}

// Keys of series `index`: seconds since 1970 UTC on the time scale, NaN
// values (line breaks) as -1.
QList<double> Keys(const ChannelChart& chart, int index)
{
    // Keys are collected in the graph container's key order. Breaks go in as -1 because a NaN
    // would never compare equal in a QList comparison.
    QList<double> keys;
    for (const QCPGraphData& point : *chart.SeriesGraph(index)->data()) {
        keys.append(std::isnan(point.value) ? -1.0 : point.key);
    }
    return keys;
}

// Parses an ISO text with optional milliseconds, given with a trailing Z, into seconds since 1970
// as a double. For example, "2008-03-28T12:34:56.250Z" keeps its .25 fraction. Expected time-scale
// keys are built with this.
double Seconds(const char* utc)
{
    return QDateTime::fromString(utc, Qt::ISODateWithMs).toMSecsSinceEpoch() / 1000.0;
}

}  // namespace

class ChartTimeTest : public QObject {
    Q_OBJECT

private slots:
    // Each test function gets a new window fixture, so no scale, selection or opened file carries
    // over; cleanup destroys it.
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    // Each row pairs a timestamp text in one form with the UTC instant it must map to. "dated
    // text" carries words after the time, and the ISO row has no zone suffix yet is expected at
    // the same UTC instant.
    void everyTimestampFormGivesItsInstant_data()
    {
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<double>("key");
        QTest::newRow("logger text")
            << "Time 2008-03-28 12:34:56 UTC" << Seconds("2008-03-28T12:34:56Z");
        QTest::newRow("with milliseconds")
            << "Time 2008-03-28 12:34:56.250 UTC" << Seconds("2008-03-28T12:34:56.250Z");
        QTest::newRow("dated text")
            << "2008-03-28 23:59:59 pass 12" << Seconds("2008-03-28T23:59:59Z");
        QTest::newRow("ISO text") << "2019-01-31T04:05:06" << Seconds("2019-01-31T04:05:06Z");
    }

    void everyTimestampFormGivesItsInstant()
    {
        QFETCH(QString, timestamp);
        QFETCH(double, key);
        KissLog log;
        // Two samples under one timestamp share its instant, hence the expected keys {key, key}.
        log.Timestamp(timestamp.toStdString()).Data(1, 100).Data(1, 110);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        ShowTime(form, true);
        QCOMPARE(probe.Chart()->Scale(), ChartScale::Time);
        QCOMPARE(Keys(*probe.Chart(), 0), QList<double>({key, key}));
        // The axis range must take in the instant, and the note stays empty because every point
        // had a time.
        QVERIFY(probe.Chart()->xAxis->range().contains(key));
        QCOMPARE(probe.Chart()->TimeNote(), QString());
    }

    // Each sample sits at its own channel's timestamp, though the shared
    // sample timestamps hold the last channel's.
    void eachSampleKeepsItsOwnTimestamp()
    {
        KissLog log;
        log.Timestamp("Time 2008-03-28 12:00:00 UTC").Data(1, 100);
        log.Timestamp("Time 2008-03-28 12:00:10 UTC").Data(4, 100).Data(1, 120);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        // Charting channel 4 adds series 1. Its only sample came in the second timestamp's frame,
        // before channel 1's second sample.
        ChartAction(form, "MnuChartChannel_4")->trigger();
        ShowTime(form, true);
        // Channel 1's samples came under the first and second timestamps, so they sit 10 s apart
        // even though they are consecutive samples.
        QCOMPARE(Keys(*probe.Chart(), 0),
                 QList<double>({Seconds("2008-03-28T12:00:00Z"), Seconds("2008-03-28T12:00:10Z")}));
        QCOMPARE(Keys(*probe.Chart(), 1), QList<double>({Seconds("2008-03-28T12:00:10Z")}));
    }

    // Two passes an hour and a half apart: the line breaks between them,
    // not within a pass.
    void aGapBetweenPassesBreaksTheLine()
    {
        // Samples 1 and 2 fall at 12:00:00, sample 3 at +300 s and sample 4 at +5700 s. Only the
        // 90-minute gap is expected to break the line; the 5-minute one is not.
        KissLog log;
        log.Timestamp("Time 2008-03-28 12:00:00 UTC").Data(1, 100).Data(1, 101);
        log.Timestamp("Time 2008-03-28 12:05:00 UTC").Data(1, 102);
        log.Timestamp("Time 2008-03-28 13:35:00 UTC").Data(1, 103);
        // This status record follows the last timestamp, so the status series charted below gets
        // its only point at +5700 s.
        log.Status(1, 0x80, 0);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        ChartAction(form, "MnuChartStatus1_0")->trigger();
        ShowTime(form, true);
        const double first = Seconds("2008-03-28T12:00:00Z");
        // The break is an extra entry (-1) between +300 and +5700, so four samples give five keys.
        QCOMPARE(Keys(*probe.Chart(), 0),
                 QList<double>({first, first, first + 300, -1, first + 5700}));
        QCOMPARE(Keys(*probe.Chart(), 1), QList<double>({first + 5700}));
        ShowTime(form, false);
        // On the sample scale, keys are the sample numbers 1 to 4, and the break entry is gone.
        QCOMPARE(Keys(*probe.Chart(), 0), QList<double>({1, 2, 3, 4}));
    }

    // A bit's step line ends at its pass's last point; it does not run on
    // into the time between passes.
    void aStepLineEndsAtItsPassesLastPoint()
    {
        KissLog log;
        // One status record under each of three timestamps, at +0, +300 and +5700 s.
        log.Timestamp("Time 2008-03-28 12:00:00 UTC").Status(1, 0x80, 0);
        log.Timestamp("Time 2008-03-28 12:05:00 UTC").Status(2, 0x80, 0);
        log.Timestamp("Time 2008-03-28 13:35:00 UTC").Status(3, 0x00, 0);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        ChartAction(form, "MnuChartStatus1_0")->trigger();
        ShowTime(form, true);
        const QCPGraph* bit = WindowProbe(form).Chart()->SeriesGraph(1);
        QCOMPARE(bit->lineStyle(), QCPGraph::lsStepLeft);
        const double first = Seconds("2008-03-28T12:00:00Z");
        QList<double> keys;
        QList<bool> breaks;
        for (const QCPGraphData& point : *bit->data()) {
            keys.append(point.key);
            breaks.append(std::isnan(point.value));
        }
        // The key +300 appears twice: once as the pass's last point and once as a NaN break.
        // Without the NaN, lsStepLeft would draw a level run from +300 across to +5700.
        QCOMPARE(keys, QList<double>({first, first + 300, first + 300, first + 5700}));
        QCOMPARE(breaks, QList<bool>({false, false, true, false}));
    }

    // A line cannot show a point alone between two passes: it is marked,
    // though the points of the first pass lie too close for markers.
    void aPointAloneBetweenBreaksIsDrawn()
    {
        KissLog log;
        log.Timestamp("Time 2008-03-28 12:00:00 UTC");
        // All 300 samples share one instant, which packs them too densely for markers; the check
        // below expects markers off for this series.
        for (int k = 0; k < 300; ++k) {
            log.Data(1, static_cast<std::uint8_t>(100 + k % 50));
        }
        // The 12:40 sample is 40 minutes from each neighbouring pass, so breaks fall on both sides
        // of it and no line segment can show it.
        log.Timestamp("Time 2008-03-28 12:40:00 UTC").Data(1, 140);
        log.Timestamp("Time 2008-03-28 13:20:00 UTC").Data(1, 120).Data(1, 130);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        ShowTime(form, true);
        ChannelChart& chart = *WindowProbe(form).Chart();
        QVERIFY(!chart.MarkersShown(0));
        chart.replot();
        // The widget is grabbed after an explicit replot. The pixel at the lone point must carry
        // the series pen colour, proving it was drawn.
        const QImage picture = chart.grab().toImage();
        const QPointF alone = chart.SeriesGraph(0)->coordsToPixels(
            Seconds("2008-03-28T12:40:00Z"), fixture_->Store().SampleTable[1][301]);
        QCOMPARE(picture.pixelColor(alone.toPoint()), chart.SeriesGraph(0)->pen().color());
    }

    // Samples before the first timestamp frame, or under a text without a
    // date and time, are left out of the time scale and counted.
    void pointsWithoutATimeAreLeftOutAndCounted()
    {
        KissLog log;
        // The first sample precedes any timestamp, and "Time 2008" has no full date and time, so
        // the sample after it has no time either. That gives the two uncounted points.
        log.Data(1, 100).Timestamp("Time 2008").Data(1, 110);
        log.Timestamp("Time 2008-03-28 12:00:00 UTC").Data(1, 120).Status(3, 0, 0);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        ShowTime(form, true);
        QCOMPARE(Keys(*probe.Chart(), 0), QList<double>({Seconds("2008-03-28T12:00:00Z")}));
        QCOMPARE(probe.Chart()->TimeNote(), QString("2 points without a time are not shown"));
        // Adding the EDAC series leaves the note's count of 2 unchanged.
        ChartAction(form, "MnuChartEdac")->trigger();
        QCOMPARE(probe.Chart()->TimeNote(), QString("2 points without a time are not shown"));
        ShowTime(form, false);
        // Back on the sample scale, all three channel-1 samples are plotted again and the note
        // clears.
        QCOMPARE(probe.Chart()->PointCount(), 3);
        QCOMPARE(probe.Chart()->TimeNote(), QString());
    }

    void labelsFollowTheRange_data()
    {
        // Each row gives the first and last instants, a pattern every visible tick label must
        // match, and the expected axis title. Spans of days show dates only, a span across
        // midnight shows date and time, and within one day only times show, with the date moved
        // into the axis title.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("axisLabel");
        QTest::newRow("across days") << "2008-03-28 12:00:00"
                                     << "2008-04-02 12:00:00"
                                     << "^\\d{4}-\\d{2}-\\d{2}"
                                     << "UTC";
        QTest::newRow("across midnight") << "2008-03-28 22:00:00"
                                         << "2008-03-29 02:00:00"
                                         << "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"
                                         << "UTC";
        QTest::newRow("hours") << "2008-03-28 10:00:00"
                               << "2008-03-28 14:00:00"
                               << "^\\d{2}:\\d{2}$"
                               << "UTC 2008-03-28";
        QTest::newRow("within a minute") << "2008-03-28 12:00:05"
                                         << "2008-03-28 12:00:50"
                                         << "^12:00:\\d{2}$"
                                         << "UTC 2008-03-28";
        // A two-second span may need millisecond labels, so the fraction is optional.
        QTest::newRow("within seconds") << "2008-03-28 12:00:05"
                                        << "2008-03-28 12:00:07"
                                        << "^12:00:0\\d(\\.\\d{3})?$"
                                        << "UTC 2008-03-28";
    }

    void labelsFollowTheRange()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, pattern);
        QFETCH(QString, axisLabel);
        KissLog log;
        log.Timestamp(("Time " + first + " UTC").toStdString()).Data(1, 100);
        log.Timestamp(("Time " + last + " UTC").toStdString()).Data(1, 110);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        ShowTime(form, true);
        const QStringList labels = probe.Chart()->VisibleLabels();
        // At least two labels are required. Adjacent labels must also differ, which catches a
        // label format too coarse to tell neighbouring ticks apart.
        QVERIFY(labels.size() >= 2);
        for (const QString& label : labels) {
            QVERIFY2(QRegularExpression(pattern).match(label).hasMatch(), qPrintable(label));
        }
        for (qsizetype k = 1; k < labels.size(); ++k) {
            QVERIFY2(labels[k] != labels[k - 1], qPrintable(labels.join(" ")));
        }
        QCOMPARE(probe.Chart()->xAxis->label(), axisLabel);
    }

    // Back on the sample scale the chart is the one the option buttons give.
    void theSampleScaleComesBackUnchanged()
    {
        KissLog log;
        log.Timestamp("Time 2008-03-28 12:34:56 UTC").Data(3, 10).Data(3, 11);
        log.Timestamp("Time 2008-03-28 12:35:06 UTC").Data(3, 12);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Option(3)->click();
        ShowTime(form, true);
        ShowTime(form, false);
        // On the sample scale the tick labels are the times of the two timestamp texts. The key
        // range of 0.5 to 3.5 puts half a sample of margin on each side of samples 1 to 3.
        QCOMPARE(probe.Chart()->VisibleLabels(), QStringList({"12:34:56", "12:35:06"}));
        QCOMPARE(Keys(*probe.Chart(), 0), QList<double>({1, 2, 3}));
        QCOMPARE(probe.Chart()->xAxis->range(), QCPRange(0.5, 3.5));
        QCOMPARE(probe.Chart()->xAxis->label(), QString());
    }

    // A run on the time scale stays there; the option buttons chart on it.
    void theTimeScaleOutlivesRunsAndSelections()
    {
        KissLog log;
        log.Timestamp("Time 2008-03-28 12:34:56 UTC").Data(3, 10).Data(1, 11);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        ShowTime(form, true);
        // An option chosen while the time scale is on charts at the sample's instant, not at its
        // sample number.
        probe.Option(3)->click();
        QCOMPARE(Keys(*probe.Chart(), 0), QList<double>({Seconds("2008-03-28T12:34:56Z")}));
        // Opening a second file keeps both the time scale and the checked menu action.
        fixture_->Open(fixture_->Write(log, "again.kss"));
        QCOMPARE(probe.Chart()->Scale(), ChartScale::Time);
        QVERIFY(ChartAction(form, "MnuChartTimeAxis")->isChecked());
    }

private:
    std::unique_ptr<WindowFixture> fixture_;
};

// QTEST_MAIN supplies main(), which creates the application and runs each private slot, with
// init() before and cleanup() after each one.
QTEST_MAIN(ChartTimeTest)
#include "chart_time_test.moc"
