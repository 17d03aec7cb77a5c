// SPDX-License-Identifier: GPL-3.0-or-later
// Several series on the window's chart: channels from the "Chart" menu and
// by Ctrl+click, the EDAC count and status bits of the status records, the
// legend, the value axes, colours and markers.
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QtTest>

#include "ui/chart/channel_chart.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

QAction* ChannelAction(Form1& form, int channel)
{
    return ChartAction(form, QString("MnuChartChannel_%1").arg(channel));
}

QStringList SeriesNames(const ChannelChart& chart)
{
    QStringList names;
    for (const ChartSeries& series : chart.Series()) {
        names.append(series.Name);
    }
    return names;
}

QList<QPointF> Points(const ChannelChart& chart, int index)
{
    QList<QPointF> points;
    for (const QCPGraphData& point : *chart.SeriesGraph(index)->data()) {
        points.append(QPointF(point.key, point.value));
    }
    return points;
}

QStringList LegendTexts(const ChannelChart& chart)
{
    QStringList texts;
    if (!chart.legend->visible()) {
        return texts;
    }
    for (int i = 0; i < chart.legend->itemCount(); ++i) {
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(chart.legend->item(i))) {
            texts.append(item->plottable()->name());
        }
    }
    return texts;
}

QRgb Background(const QLineEdit* box)
{
    return box->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
}

KissLog ThreeChannelLog()
{
    KissLog log;
    log.Timestamp("Time 2008-03-28 12:34:56 UTC");
    log.Data(1, 100).Data(4, 100).Data(2, 100).Data(1, 120).Data(4, 200).Data(1, 140);
    return log;
}

}  // namespace

class ChartSeriesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    void chartMenuSitsBetweenSettingsAndInfo()
    {
        Form1& form = fixture_->Window();
        QCOMPARE(WindowProbe(form).Menu("MnuChart")->title(), QString("&Chart"));
        QStringList texts;
        for (int c = 0; c < kChannelCount; ++c) {
            texts.append(ChannelAction(form, c)->text());
        }
        QCOMPARE(texts, QStringList({"+10V Battery Bus [V]", "Battery Charge Reg [mA]",
                                     "Base Temp [°C]", "PSK RF Out [W]", "+5V RX Bus [V]",
                                     "+8.5V RX Bus [V]", "+10V RX Bus [V]"}));
        QVERIFY(ChartAction(form, "MnuChartTimeAxis")->isCheckable());
    }

    void menuAddsAndRemovesAChannel()
    {
        fixture_->Open(fixture_->Write(ThreeChannelLog()));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        ChannelChart& chart = *probe.Chart();
        QVERIFY(ChannelAction(form, 1)->isChecked());
        QVERIFY(!ChannelAction(form, 4)->isChecked());
        QVERIFY(!chart.legend->visible());

        ChannelAction(form, 4)->trigger();
        QCOMPARE(SeriesNames(chart), QStringList({"Battery Charge Reg", "+5V RX Bus"}));
        QVERIFY(ChannelAction(form, 4)->isChecked());
        QCOMPARE(Points(chart, 1),
                 QList<QPointF>({QPointF(1, fixture_->Store().SampleTable[4][1]),
                                 QPointF(2, fixture_->Store().SampleTable[4][2])}));
        QCOMPARE(LegendTexts(chart), QStringList({"Battery Charge Reg [mA]", "+5V RX Bus [V]"}));
        QCOMPARE(chart.SeriesAxis(0), chart.yAxis);
        QCOMPARE(chart.SeriesAxis(1), chart.yAxis2);
        QVERIFY(chart.yAxis2->visible());
        QCOMPARE(chart.yAxis->label(), QString("[mA]"));
        QCOMPARE(chart.yAxis2->label(), QString("[V]"));
        QCOMPARE(probe.Frame(1)->title(), QString("Battery Charge Reg [mA]"));

        ChannelAction(form, 4)->trigger();
        QCOMPARE(SeriesNames(chart), QStringList({"Battery Charge Reg"}));
        QVERIFY(!ChannelAction(form, 4)->isChecked());
        QVERIFY(!chart.legend->visible());
        QVERIFY(!chart.yAxis2->visible());
        QCOMPARE(chart.yAxis->label(), QString());
    }

    // The option buttons chart their channel first and replace only the one
    // they charted; what the menu added stays.
    void optionButtonsReplaceOnlyTheirOwnChannel()
    {
        fixture_->Open(fixture_->Write(ThreeChannelLog()));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        ChannelAction(form, 4)->trigger();
        QTest::mouseClick(probe.Option(2), Qt::LeftButton);
        QCOMPARE(SeriesNames(*probe.Chart()), QStringList({"Base Temp", "+5V RX Bus"}));
        QVERIFY(!ChannelAction(form, 1)->isChecked());
        QVERIFY(ChannelAction(form, 2)->isChecked());
        QCOMPARE(probe.Frame(1)->title(), QString("Base Temp          [°C]"));
        // A channel added on its own stays when the option buttons move on.
        ChannelAction(form, 1)->trigger();
        QTest::mouseClick(probe.Option(1), Qt::LeftButton);
        QTest::mouseClick(probe.Option(6), Qt::LeftButton);
        QCOMPARE(SeriesNames(*probe.Chart()),
                 QStringList({"+10V RX Bus", "Battery Charge Reg", "+5V RX Bus"}));
    }

    void ctrlClickOnAnOptionButtonAddsAndRemovesWithoutSelecting()
    {
        fixture_->Open(fixture_->Write(ThreeChannelLog()));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QTest::mouseClick(probe.Option(4), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(SeriesNames(*probe.Chart()), QStringList({"Battery Charge Reg", "+5V RX Bus"}));
        QVERIFY(probe.Option(1)->isChecked());
        QVERIFY(!probe.Option(4)->isChecked());
        QCOMPARE(Background(probe.Value(4)), QRgb(0xFFFFFF));
        QVERIFY(ChannelAction(form, 4)->isChecked());
        QTest::mouseClick(probe.Option(4), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(SeriesNames(*probe.Chart()), QStringList({"Battery Charge Reg"}));
    }

    void statusSeries_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<bool>("steps");
        QTest::newRow("EDAC") << "MnuChartEdac"
                              << "EDAC" << QList<double>({258, 700, 65535}) << false;
        QTest::newRow("status 1 bit 7") << "MnuChartStatus1_0"
                                        << "Time Out" << QList<double>({1, 0, 1}) << true;
        QTest::newRow("status 1 bit 0")
            << "MnuChartStatus1_7"
            << "RX Channel selected (status 1 bit 0)" << QList<double>({0, 1, 0}) << true;
        QTest::newRow("status 2 bit 0") << "MnuChartStatus2_7"
                                        << "TLM in progress" << QList<double>({0, 1, 1}) << true;
        QTest::newRow("status 2 bit 6") << "MnuChartStatus2_1"
                                        << "TX allowed" << QList<double>({1, 0, 0}) << true;
    }

    // Status series read the status records: x is the status frame's number,
    // whatever data frames lie between.
    void statusSeries()
    {
        QFETCH(QString, action);
        QFETCH(QString, name);
        QFETCH(QList<double>, values);
        QFETCH(bool, steps);
        KissLog log;
        log.Status(0x0102, 0x80, 0x40).Data(1, 100).Data(1, 110);
        log.Status(700, 0x01, 0x01).Data(1, 120).Status(0xFFFF, 0x80, 0x01);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        ChartAction(form, action)->trigger();
        const ChannelChart& chart = *WindowProbe(form).Chart();
        QCOMPARE(SeriesNames(chart).last(), name);
        QCOMPARE(chart.Series().back().Unit, QString());
        QList<QPointF> expected;
        for (int i = 0; i < values.size(); ++i) {
            expected.append(QPointF(i + 1, values[i]));
        }
        QCOMPARE(Points(chart, 1), expected);
        QCOMPARE(chart.SeriesGraph(1)->lineStyle(),
                 steps ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
        QVERIFY(ChartAction(form, action)->isChecked());
        ChartAction(form, action)->trigger();
        QCOMPARE(chart.Series().size(), std::size_t(1));
    }

    void lampCaptionsNameTheStatusMenus()
    {
        Form1& form = fixture_->Window();
        QStringList status1;
        for (QAction* action : form.findChild<QMenu*>("MnuChartStatus1")->actions()) {
            status1.append(action->text());
        }
        QCOMPARE(status1, QStringList({"Time Out", "Valid Command RX", "Scanning RX",
                                       "reserved (status 1 bit 4)", "reserved (status 1 bit 3)",
                                       "RX Channel selected (status 1 bit 2)",
                                       "RX Channel selected (status 1 bit 1)",
                                       "RX Channel selected (status 1 bit 0)"}));
        QCOMPARE(form.findChild<QMenu*>("MnuChartStatus2")->title(), QString("Status 2"));
    }

    // A third unit reads on the side whose range it stretches least.
    void furtherUnitsShareTheAxisThatFitsBest()
    {
        KissLog log;
        log.Data(4, 100).Data(4, 200).Data(2, 100).Data(2, 110).Data(3, 100).Data(3, 200);
        log.Data(6, 100);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QTest::mouseClick(probe.Option(4), Qt::LeftButton);
        ChannelAction(form, 2)->trigger();
        ChannelAction(form, 3)->trigger();
        ChannelAction(form, 6)->trigger();
        const ChannelChart& chart = *probe.Chart();
        QCOMPARE(chart.SeriesAxis(0), chart.yAxis);   // V: 3.05 .. 6.1
        QCOMPARE(chart.SeriesAxis(1), chart.yAxis2);  // °C: 34.5 .. 40.5
        QCOMPARE(chart.SeriesAxis(2), chart.yAxis);   // W: 1.2 .. 4.2
        QCOMPARE(chart.SeriesAxis(3), chart.yAxis);   // V again
        QCOMPARE(chart.yAxis->label(), QString("[V], [W]"));
        QCOMPARE(chart.yAxis2->label(), QString("[°C]"));
        for (int i = 0; i < 4; ++i) {
            const QCPRange range = chart.SeriesAxis(i)->range();
            for (const QPointF& point : Points(chart, i)) {
                QVERIFY(range.contains(point.y()));
            }
        }
    }

    // Every shown series has a colour of its own, and keeps it while shown.
    void coloursDifferAndStay()
    {
        fixture_->Open(fixture_->Write(ThreeChannelLog()));
        Form1& form = fixture_->Window();
        const ChannelChart& chart = *WindowProbe(form).Chart();
        ChannelAction(form, 4)->trigger();
        ChannelAction(form, 2)->trigger();
        ChartAction(form, "MnuChartEdac")->trigger();
        QSet<QRgb> colours;
        for (int i = 0; i < 4; ++i) {
            colours.insert(chart.SeriesGraph(i)->pen().color().rgb());
        }
        QCOMPARE(colours.size(), 4);
        const QColor temperature = chart.SeriesGraph(2)->pen().color();
        ChannelAction(form, 4)->trigger();
        QCOMPARE(chart.Series()[1].Name, QString("Base Temp"));
        QCOMPARE(chart.SeriesGraph(1)->pen().color(), temperature);
    }

    void markersOnlyWherePointsStandApart_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("marked");
        QTest::newRow("a few") << 20 << true;
        QTest::newRow("thousands") << 3000 << false;
    }

    void markersOnlyWherePointsStandApart()
    {
        QFETCH(int, samples);
        QFETCH(bool, marked);
        KissLog log;
        for (int k = 0; k < samples; ++k) {
            log.Data(1, static_cast<std::uint8_t>(k));
        }
        fixture_->Open(fixture_->Write(log));
        QCOMPARE(WindowProbe(fixture_->Window()).Chart()->MarkersShown(0), marked);
    }

    // The selection outlives a run: the next log's samples fill it.
    void selectionOutlivesARun()
    {
        fixture_->Open(fixture_->Write(ThreeChannelLog()));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        ChannelAction(form, 4)->trigger();
        KissLog next;
        next.Data(4, 10).Data(1, 20).Data(4, 30).Data(4, 40);
        fixture_->Open(fixture_->Write(next, "next.kss"));
        QCOMPARE(SeriesNames(*probe.Chart()), QStringList({"Battery Charge Reg", "+5V RX Bus"}));
        QCOMPARE(Points(*probe.Chart(), 1).size(), 3);
        QCOMPARE(Points(*probe.Chart(), 0).size(), 1);
    }

    // With the EDAC count leading (the option buttons' channel removed), the
    // sample scale reads plain numbers.
    void sampleLabelsFollowTheLeadingSeries()
    {
        KissLog log;
        log.Timestamp("Time 2008-03-28 12:34:56 UTC").Data(1, 100).Status(5, 0, 0).Status(6, 0, 0);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QCOMPARE(probe.Chart()->VisibleLabels(), QStringList({"12:34:56"}));
        ChartAction(form, "MnuChartEdac")->trigger();
        ChannelAction(form, 1)->trigger();
        QCOMPARE(SeriesNames(*probe.Chart()), QStringList({"EDAC"}));
        QCOMPARE(probe.Chart()->VisibleLabels(), QStringList({"1", "2"}));
    }

private:
    std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(ChartSeriesTest)
#include "chart_series_test.moc"
