// SPDX-License-Identifier: GPL-3.0-or-later
// Channel selection and the chart: highlight, caption, one point per sample
// and labels that stay readable however many samples a channel has.
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "ui/chart/channel_chart.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

QRgb Background(const QLineEdit* box)
{
    return box->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
}

QList<QPointF> ChartPoints(const ChannelChart* chart)
{
    QList<QPointF> points;
    if (const QCPGraph* graph = chart->SeriesGraph(0)) {
        for (const QCPGraphData& point : *graph->data()) {
            points.append(QPointF(point.key, point.value));
        }
    }
    return points;
}

}  // namespace

class ChannelChartTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    void clickingChannelFourHighlightsAndChartsIt()
    {
        KissLog log;
        log.Data(4, 100).Data(4, 120).Data(1, 5);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QTest::mouseClick(probe.Option(4), Qt::LeftButton);
        QVERIFY(probe.Option(4)->isChecked());
        for (int k = 0; k < kChannelCount; ++k) {
            QCOMPARE(Background(probe.Value(k)), QRgb(k == 4 ? 0xFFFFC0 : 0xFFFFFF));
        }
        QCOMPARE(probe.Frame(1)->title(), QString("+5V RX Bus         [V]"));
        const QList<QPointF> points = ChartPoints(probe.Chart());
        QCOMPARE(points.size(), 2);
        QCOMPARE(points[0].x(), 1.0);
        QCOMPARE(points[1].x(), 2.0);
        QCOMPARE(points[0].y(), fixture_->Store().SampleTable[4][1]);
        QCOMPARE(points[1].y(), fixture_->Store().SampleTable[4][2]);
    }

    // A run stopped by "no kiss file" charts the samples before the long
    // frame, as the end of any run charts its log; clicking the charted
    // channel charts the same.
    void abortedRunChartsTheSamplesBeforeTheLongFrame()
    {
        KissLog first;
        first.Data(1, 10).Data(1, 20).Data(1, 30);
        fixture_->Open(fixture_->Write(first));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QCOMPARE(ChartPoints(probe.Chart()).size(), 3);
        KissLog aborted;
        aborted.Data(1, 40).LongFrame(600);
        fixture_->Open(fixture_->Write(aborted, "aborted.kss"));
        QCOMPARE(ChartPoints(probe.Chart()).size(), 1);
        QTest::mouseClick(probe.Option(1), Qt::LeftButton);
        QCOMPARE(ChartPoints(probe.Chart()).size(), 1);
    }

    void captionKeepsNameSpacesAndUnit()
    {
        fixture_->Open(fixture_->Write(ShortPassLog()));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Option(2)->click();
        QCOMPARE(probe.Frame(1)->title(), QString("Base Temp          [°C]"));
        QCOMPARE(ChartPoints(probe.Chart()), QList<QPointF>({QPointF(1, 40.54)}));
    }

    void endOfRunSelectsChannelOne()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        fixture_->Open(fixture_->Write(ShortPassLog()));
        probe.Option(5)->click();
        fixture_->Open(fixture_->Write(ShortPassLog()));
        QVERIFY(probe.Option(1)->isChecked());
        QCOMPARE(Background(probe.Value(1)), QRgb(0xFFFFC0));
        QCOMPARE(Background(probe.Value(5)), QRgb(0xFFFFFF));
        QCOMPARE(probe.Frame(1)->title(), QString("Battery Charge Reg [mA]"));
    }

    void labels_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QStringList>("labels");
        KissLog plain;
        plain.Data(3, 10).Data(3, 11).Data(3, 12);
        QTest::newRow("sample numbers")
            << QByteArray::fromStdString(plain.Bytes()) << QStringList({"1", "2", "3"});
        KissLog timed;
        timed.Timestamp("Time 2008-03-28 12:34:56 UTC").Data(3, 10).Data(3, 11);
        timed.Timestamp("Time 2008-03-28 12:35:06 UTC").Data(3, 12);
        // Samples that share a time share a label once.
        QTest::newRow("times of day")
            << QByteArray::fromStdString(timed.Bytes()) << QStringList({"12:34:56", "12:35:06"});
        KissLog mixed;
        mixed.Data(3, 10).Timestamp("Time 2008").Data(3, 11);
        QTest::newRow("short timestamp")
            << QByteArray::fromStdString(mixed.Bytes()) << QStringList({"1", ""});
    }

    void labels()
    {
        QFETCH(QByteArray, log);
        QFETCH(QStringList, labels);
        fixture_->Open(fixture_->Write(KissLog().Raw(log.toStdString())));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Option(3)->click();
        QCOMPARE(probe.Chart()->VisibleLabels(), labels);
    }

    void channelZeroChartsZeros()
    {
        KissLog log;
        log.Data(0, 0).Data(0, 200).Data(0, 255);
        fixture_->Open(fixture_->Write(log));
        WindowProbe(fixture_->Window()).Option(0)->click();
        for (const QPointF& point : ChartPoints(WindowProbe(fixture_->Window()).Chart())) {
            QCOMPARE(point.y(), 0.0);
        }
        QCOMPARE(ChartPoints(WindowProbe(fixture_->Window()).Chart()).size(), 3);
    }

    void channelWithoutSamplesShowsAnEmptyChartUnderItsCaption()
    {
        fixture_->Open(fixture_->Write(ShortPassLog()));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Option(6)->click();
        QCOMPARE(probe.Frame(1)->title(), QString("+10V RX Bus        [V]"));
        QCOMPARE(probe.Chart()->PointCount(), 0);
        QVERIFY(probe.Chart()->VisibleLabels().isEmpty());
    }

    // A full channel: every sample is charted, but only as many labels as fit
    // side by side, evenly spaced from the first sample on.
    void fullChannelChartsEveryPointWithReadableLabels()
    {
        KissLog log;
        constexpr int kSamplesPerTimestamp = 1000;
        for (int k = 0; k < kTableCapacity; ++k) {
            if (k % kSamplesPerTimestamp == 0) {
                log.Timestamp(QString("Time 2008-03-28 12:%1:00 UTC")
                                  .arg(k / kSamplesPerTimestamp, 2, 10, QChar('0'))
                                  .toStdString());
            }
            log.Data(3, static_cast<std::uint8_t>(k));
        }
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Option(3)->click();
        QCOMPARE(probe.Chart()->PointCount(), kTableCapacity);
        const QStringList labels = probe.Chart()->VisibleLabels();
        QVERIFY(labels.size() >= 2);
        QCPAxis* axis = probe.Chart()->xAxis;
        probe.Chart()->replot();
        const QFontMetrics metrics(axis->tickLabelFont());
        const double pixelsPerSample = axis->axisRect()->width() / double(kTableCapacity);
        const QVector<double> positions = axis->tickVector();
        const double spacing = (positions[1] - positions[0]) * pixelsPerSample;
        QVERIFY2(spacing > metrics.horizontalAdvance("12:00:00"),
                 qPrintable(QString::number(spacing)));
        QCOMPARE(labels.first(), QString("12:00:00"));
        QCOMPARE(positions[0], 1.0);
    }

private:
    std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(ChannelChartTest)
#include "channel_chart_test.moc"
