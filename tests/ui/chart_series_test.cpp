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
        // The legend names the series; the frame's title goes.
        QCOMPARE(probe.Frame(1)->title(), QString());

        ChannelAction(form, 4)->trigger();
        QCOMPARE(SeriesNames(chart), QStringList({"Battery Charge Reg"}));
        QCOMPARE(probe.Frame(1)->title(), QString("Battery Charge Reg [mA]"));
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
        // Two series: the legend names them, the frame's title goes.
        QCOMPARE(probe.Frame(1)->title(), QString());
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
        QList<double> keys;
        for (const QPointF& point : Points(chart, 1)) {
            keys.append(point.x());
        }
        QCOMPARE(keys, QList<double>({1, 2, 3}));
        const std::vector<double>& charted = chart.Series().back().Values;
        QCOMPARE(QList<double>(charted.begin(), charted.end()), values);
        QCOMPARE(chart.SeriesGraph(1)->lineStyle(),
                 steps ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
        // Bits are drawn in their lane, the EDAC count on an axis of its own.
        QCOMPARE(chart.SeriesGraph(1)->valueAxis()->axisRect() == chart.BitLane(), steps);
        QCOMPARE(chart.SeriesAxis(1) != chart.SeriesAxis(0), true);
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

    // Every unit reads on an axis of its own, placed by channel order
    // (left, right, then left and right outside them) whatever the order the
    // series were added in; the EDAC count has its own axis after them.
    void everyUnitReadsOnAnAxisOfItsOwnInAFixedOrder()
    {
        KissLog log;
        log.Data(4, 100).Data(4, 200).Data(2, 100).Data(2, 110).Data(3, 100).Data(3, 200);
        log.Data(6, 100).Status(4713, 0x80, 0x01);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QTest::mouseClick(probe.Option(4), Qt::LeftButton);
        ChartAction(form, "MnuChartEdac")->trigger();
        ChannelAction(form, 3)->trigger();
        ChannelAction(form, 6)->trigger();
        ChannelAction(form, 2)->trigger();
        const ChannelChart& chart = *probe.Chart();
        const std::vector<QCPAxis*>& axes = chart.ValueAxes();
        QCOMPARE(axes.size(), std::size_t(4));
        QStringList labels;
        for (const QCPAxis* axis : axes) {
            labels.append(axis->label());
            QVERIFY(axis->visible());
        }
        QCOMPARE(labels, QStringList({"[°C]", "[W]", "[V]", "EDAC"}));
        QCOMPARE(axes[0], chart.yAxis);
        QCOMPARE(axes[1], chart.yAxis2);
        QCOMPARE(axes[2]->axisType(), QCPAxis::atLeft);
        QCOMPARE(axes[3]->axisType(), QCPAxis::atRight);
        // Series order: +5V RX Bus, EDAC, PSK RF Out, +10V RX Bus, Base Temp.
        QCOMPARE(chart.SeriesAxis(0), axes[2]);
        QCOMPARE(chart.SeriesAxis(1), axes[3]);
        QCOMPARE(chart.SeriesAxis(2), axes[1]);
        QCOMPARE(chart.SeriesAxis(3), axes[2]);
        QCOMPARE(chart.SeriesAxis(4), axes[0]);
        for (int i = 0; i < 5; ++i) {
            const QCPRange range = chart.SeriesAxis(i)->range();
            for (const QPointF& point : Points(chart, i)) {
                QVERIFY(range.contains(point.y()));
            }
        }
        // The volts are not flattened by the EDAC count: their axis spans
        // little more than their own values.
        QVERIFY(axes[2]->range().size() < 10);
        // Taking series away leaves the others where they were.
        ChannelAction(form, 3)->trigger();
        QCOMPARE(chart.SeriesAxis(0), chart.ValueAxes()[1]);
        QCOMPARE(chart.ValueAxes()[1]->label(), QString("[V]"));
    }

    // Status bits have a lane above the plot, one row per bit named by its
    // caption (with byte and bit where captions repeat), in the order of
    // the lamps whatever the order they were added in; the value axes never
    // read them.
    void statusBitsHaveALaneOfTheirOwn()
    {
        KissLog log;
        log.Status(100, 0x80, 0x40).Data(1, 100).Status(200, 0x01, 0x01).Data(1, 120);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        ChannelChart& chart = *probe.Chart();
        QVERIFY(chart.BitLane() == nullptr);
        const QCPRange valuesBefore = chart.yAxis->range();
        ChartAction(form, "MnuChartStatus1_7")->trigger();
        ChartAction(form, "MnuChartStatus1_0")->trigger();
        ChartAction(form, "MnuChartStatus1_6")->trigger();
        QVERIFY(chart.BitLane() != nullptr);
        QCOMPARE(chart.LaneCaptions(),
                 QStringList({"Time Out", "RX Channel selected (status 1 bit 1)",
                              "RX Channel selected (status 1 bit 0)"}));
        QCOMPARE(chart.ValueAxes().size(), std::size_t(1));
        QCOMPARE(chart.yAxis->range(), valuesBefore);
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(chart.SeriesGraph(i)->valueAxis()->axisRect(), chart.BitLane());
        }
        chart.replot();
        // The lane lies above the plot, its edges in line with the plot's,
        // and follows the plot's keys.
        const QRect lane = chart.BitLane()->rect();
        const QRect plot = chart.axisRect()->rect();
        QVERIFY(lane.bottom() < plot.top());
        QCOMPARE(lane.left(), plot.left());
        QCOMPARE(lane.right(), plot.right());
        QVERIFY(lane.height() > 0);
        chart.xAxis->setRange(1.5, 2.5);
        QCOMPARE(chart.BitLane()->axis(QCPAxis::atBottom)->range(), QCPRange(1.5, 2.5));
        // Without the channel the lane takes the chart.
        ChannelAction(form, 1)->trigger();
        chart.replot();
        QVERIFY(chart.BitLane()->rect().height() > chart.axisRect()->rect().height());
        // Without bits the lane goes.
        for (const char* action : {"MnuChartStatus1_7", "MnuChartStatus1_0", "MnuChartStatus1_6"}) {
            ChartAction(form, action)->trigger();
        }
        QVERIFY(chart.BitLane() == nullptr);
        QVERIFY(chart.LaneCaptions().isEmpty());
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
