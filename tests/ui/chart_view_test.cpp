// SPDX-License-Identifier: GPL-3.0-or-later
// Zoom, pan and read-out of the window's chart, by mouse and keyboard, on
// the sample and the time scale; the full view that follows growing series.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScopeGuard>
#include <QWheelEvent>
#include <QtTest>
#include <clocale>

#include "ui/chart/channel_chart.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

// Registering the type lets ChartScale serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(corvane::ChartScale)

namespace {

// 120 is one wheel notch in Qt's angle-delta units of eighths of a degree.
constexpr int kWheelStep = 120;

// The event gets a matching global position and is sent synchronously, so the chart has handled it
// before the next line runs.
void Mouse(ChannelChart& chart, QEvent::Type type, QPointF pos, Qt::MouseButton button,
           Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, pos, chart.mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(&chart, &event);
}

// The drag is a press, two moves (midpoint, then end) and a release. The moves carry NoButton as
// the button and the held button in `buttons`, which is how Qt reports motion while a button is
// held.
void Drag(ChannelChart& chart, QPointF from, QPointF to, Qt::MouseButton button,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Mouse(chart, QEvent::MouseButtonPress, from, button, button, modifiers);
    Mouse(chart, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button, modifiers);
    Mouse(chart, QEvent::MouseMove, to, Qt::NoButton, button, modifiers);
    Mouse(chart, QEvent::MouseButtonRelease, to, button, Qt::NoButton, modifiers);
}

// The delta goes into the vertical angle delta with no pixel delta. A positive notch zooms in, as
// the tests below expect.
void Wheel(ChannelChart& chart, QPointF pos, int delta, Qt::KeyboardModifiers modifiers = {})
{
    QWheelEvent event(pos, chart.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &event);
}

// Maps a data point to widget pixels through the current axis ranges. It relies on the axis rect
// having been laid out by a replot.
QPointF Pixel(const ChannelChart& chart, double key, double value)
{
    return {chart.xAxis->coordToPixel(key), chart.yAxis->coordToPixel(value)};
}

bool Near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

// 100 samples of channel 1, one every ten seconds from 12:00:00.
KissLog HundredSamples()
{
    // Sample k holds 100 + (k % 10) * 10 at 12:00:00 + 10k s, so samples 1 and 2 read 100 and 110,
    // and the last one falls at 12:16:30.
    KissLog log;
    for (int k = 0; k < 100; ++k) {
        const QString time = QTime(12, 0).addSecs(10 * k).toString("hh:mm:ss");
        log.Timestamp(("Time 2008-03-28 " + time + " UTC").toStdString());
        log.Data(1, static_cast<std::uint8_t>(100 + (k % 10) * 10));
    }
    return log;
}

ChartSeries Growing(int count)
{
    // Values cycle through 0 to 6, and every point has kNoInstant, so this series only has a
    // sample scale.
    ChartSeries series;
    series.Key = SeriesKey::OfChannel(0);
    series.Name = "growing";
    for (int i = 0; i < count; ++i) {
        series.Values.push_back(i % 7);
        series.InstantMs.push_back(kNoInstant);
    }
    return series;
}

}  // namespace

class ChartViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    void scales_data()
    {
        // These rows are shared by every _data function that calls scales_data().
        QTest::addColumn<ChartScale>("scale");
        QTest::newRow("samples") << ChartScale::Samples;
        QTest::newRow("time") << ChartScale::Time;
    }

    void rectangleZoomsAndDoubleClickOrEscapeReturns_data() { scales_data(); }

    void rectangleZoomsAndDoubleClickOrEscapeReturns()
    {
        ChannelChart& chart = OpenHundredSamples();
        const QCPRange fullKeys = chart.xAxis->range();
        const QCPRange fullValues = chart.yAxis->range();
        // The drag runs from 20% to 40% of the key range and from 75% down to 25% of the value
        // range, from top-left to bottom-right.
        const double from = fullKeys.lower + fullKeys.size() * 0.2;
        const double to = fullKeys.lower + fullKeys.size() * 0.4;
        const double low = fullValues.lower + fullValues.size() * 0.25;
        const double high = fullValues.lower + fullValues.size() * 0.75;
        Drag(chart, Pixel(chart, from, high), Pixel(chart, to, low), Qt::LeftButton);
        // Keys per pixel. The ranges may differ from the targets by two pixels, because the drag
        // endpoints are rounded to pixels.
        const double keyPixel = fullKeys.size() / chart.axisRect()->width();
        QVERIFY(Near(chart.xAxis->range().lower, from, 2 * keyPixel));
        QVERIFY(Near(chart.xAxis->range().upper, to, 2 * keyPixel));
        const double valuePixel = fullValues.size() / chart.axisRect()->height();
        QVERIFY(Near(chart.yAxis->range().lower, low, 2 * valuePixel));
        QVERIFY(Near(chart.yAxis->range().upper, high, 2 * valuePixel));
        QVERIFY(!chart.FollowsNewest());

        // A double click restores both full ranges and following of the newest points.
        Mouse(chart, QEvent::MouseButtonDblClick, Pixel(chart, from, low), Qt::LeftButton,
              Qt::LeftButton);
        QCOMPARE(chart.xAxis->range(), fullKeys);
        QCOMPARE(chart.yAxis->range(), fullValues);
        QVERIFY(chart.FollowsNewest());

        Drag(chart, Pixel(chart, from, high), Pixel(chart, to, low), Qt::LeftButton);
        QVERIFY(chart.xAxis->range() != fullKeys);
        // After another zoom, Escape alone must restore the full key range.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&chart, &escape);
        QCOMPARE(chart.xAxis->range(), fullKeys);
    }

    // A click alone zooms nothing.
    void aClickKeepsTheView()
    {
        ChannelChart& chart = OpenHundredSamples(ChartScale::Samples);
        const QCPRange keys = chart.xAxis->range();
        const QPointF centre = chart.axisRect()->rect().center();
        // A press and release at one spot with no move in between must not zoom.
        Mouse(chart, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        Mouse(chart, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(chart.xAxis->range(), keys);
        QVERIFY(chart.FollowsNewest());
    }

    void wheelZoomsAroundTheCursor_data() { scales_data(); }

    void wheelZoomsAroundTheCursor()
    {
        ChannelChart& chart = OpenHundredSamples();
        const QCPRange keys = chart.xAxis->range();
        const QCPRange values = chart.yAxis->range();
        // The cursor is placed 30% across. After zooming, that key must still lie within a pixel
        // of the cursor, and the value range must stay unchanged.
        const double under = keys.lower + keys.size() * 0.3;
        const QPointF cursor = Pixel(chart, under, values.center());
        Wheel(chart, cursor, kWheelStep);
        QVERIFY(chart.xAxis->range().size() < keys.size());
        QVERIFY(Near(chart.xAxis->coordToPixel(under), cursor.x(), 1.0));
        QCOMPARE(chart.yAxis->range(), values);
        QVERIFY(!chart.FollowsNewest());

        const QCPRange zoomedKeys = chart.xAxis->range();
        // Shift turns the wheel onto the value axis only, zooming around the cursor's value.
        Wheel(chart, cursor, kWheelStep, Qt::ShiftModifier);
        QCOMPARE(chart.xAxis->range(), zoomedKeys);
        QVERIFY(chart.yAxis->range().size() < values.size());
        QVERIFY(Near(chart.yAxis->coordToPixel(values.center()), cursor.y(), 1.0));
    }

    void pansWithTheMiddleButtonOrCtrl_data()
    {
        QTest::addColumn<ChartScale>("scale");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        // Button and modifiers are stored as ints and cast back in the test.
        QTest::newRow("middle, samples") << ChartScale::Samples << int(Qt::MiddleButton) << 0;
        QTest::newRow("Ctrl, samples")
            << ChartScale::Samples << int(Qt::LeftButton) << int(Qt::ControlModifier);
        QTest::newRow("middle, time") << ChartScale::Time << int(Qt::MiddleButton) << 0;
        QTest::newRow("Ctrl, time")
            << ChartScale::Time << int(Qt::LeftButton) << int(Qt::ControlModifier);
    }

    void pansWithTheMiddleButtonOrCtrl()
    {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        ChannelChart& chart = OpenHundredSamples();
        // The view is zoomed in once before panning.
        Wheel(chart, chart.axisRect()->rect().center(), kWheelStep);
        const QCPRange keys = chart.xAxis->range();
        const QCPRange values = chart.yAxis->range();
        const QPointF from = chart.axisRect()->rect().center();
        // Dragging 60 px left and 30 px down moves the key range forward and the value range up.
        const QPointF to = from + QPointF(-60, 30);
        Drag(chart, from, to, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
        const double keyShift = chart.xAxis->range().lower - keys.lower;
        // The expected shift is 60 pixels' worth of keys, with 1% of the range as tolerance; the
        // width must stay the same.
        QVERIFY(Near(keyShift, 60 * keys.size() / chart.axisRect()->width(), keys.size() / 100));
        QVERIFY(Near(chart.xAxis->range().size(), keys.size(), keys.size() * 1e-9));
        QVERIFY(chart.yAxis->range().lower > values.lower);
        QVERIFY(!chart.FollowsNewest());
        // The next plain drag draws a zoom rectangle again.
        Drag(chart, from, from + QPointF(40, 40), Qt::LeftButton);
        // A 40 px rectangle is far narrower than half the plot, so the zoom leaves less than half
        // the width.
        QVERIFY(chart.xAxis->range().size() < keys.size() / 2);
    }

    void fitYFitsTheShownPoints()
    {
        ChannelChart& chart = OpenHundredSamples(ChartScale::Samples);
        // Samples 1 and 2 have the raw readings 100 and 110.
        chart.xAxis->setRange(0.5, 2.5);
        // Fit Y sets the value range to the shown points' minimum and maximum, widened on each
        // side by 5% of their span; the key range is left alone.
        ChartAction("MnuChartFitY")->trigger();
        const double low = fixture_->Store().SampleTable[1][1];
        const double high = fixture_->Store().SampleTable[1][2];
        const double margin = (high - low) * 0.05;
        QVERIFY(Near(chart.yAxis->range().lower, low - margin, 1e-12));
        QVERIFY(Near(chart.yAxis->range().upper, high + margin, 1e-12));
        QCOMPARE(chart.xAxis->range(), QCPRange(0.5, 2.5));
    }

    // A live session appends samples: the full view follows them until the
    // user zooms, and again after "Fit All".
    void theFullViewFollowsTheNewestPoints()
    {
        // A standalone chart with no window. Ten points give the full range 0.5 to 10.5, and each
        // SetSeries call extends it while the chart follows.
        ChannelChart chart;
        chart.resize(700, 240);
        chart.SetSeries({Growing(10)});
        QCOMPARE(chart.xAxis->range(), QCPRange(0.5, 10.5));
        chart.SetSeries({Growing(20)});
        QCOMPARE(chart.xAxis->range(), QCPRange(0.5, 20.5));
        chart.replot();
        Wheel(chart, chart.axisRect()->rect().center(), kWheelStep);
        const QCPRange zoomed = chart.xAxis->range();
        const QCPRange zoomedValues = chart.yAxis->range();
        // After the zoom, new points must leave both ranges as they were.
        chart.SetSeries({Growing(30)});
        QCOMPARE(chart.xAxis->range(), zoomed);
        QCOMPARE(chart.yAxis->range(), zoomedValues);
        chart.FitAll();
        QCOMPARE(chart.xAxis->range(), QCPRange(0.5, 30.5));
        chart.SetSeries({Growing(40)});
        QCOMPARE(chart.xAxis->range(), QCPRange(0.5, 40.5));
        QVERIFY(chart.FollowsNewest());
        // Following can also be turned off directly; the range then stays at 40 points.
        chart.SetFollowNewest(false);
        chart.SetSeries({Growing(50)});
        QCOMPARE(chart.xAxis->range(), QCPRange(0.5, 40.5));
    }

    void fitAllInTheMenuReturnsToFollowing()
    {
        ChannelChart& chart = OpenHundredSamples(ChartScale::Samples);
        Wheel(chart, chart.axisRect()->rect().center(), kWheelStep);
        ChartAction("MnuChartFitAll")->trigger();
        QVERIFY(chart.FollowsNewest());
        // 100 samples give the full key range 0.5 to 100.5.
        QCOMPARE(chart.xAxis->range(), QCPRange(0.5, 100.5));
    }

    void readOutNamesTheNearestPoint_data()
    {
        QTest::addColumn<ChartScale>("scale");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("dataIndex");
        QTest::addColumn<QByteArray>("numericLocale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        // Columns: the scale, the menu action that adds a series, the series and point index to
        // hover, a C numeric locale (empty leaves it unchanged), and the expected read-out and
        // tooltip.
        QTest::newRow("EDAC, samples")
            << ChartScale::Samples << "MnuChartEdac" << 1 << 1 << QByteArray()
            << "EDAC: 700, sample 2, Time 2008-03-28 12:00:10 UTC"
            << "700";
        QTest::newRow("EDAC, time") << ChartScale::Time << "MnuChartEdac" << 1 << 1 << QByteArray()
                                    << "EDAC: 700, sample 2, Time 2008-03-28 12:00:10 UTC"
                                    << "700";
        // A bit is read out over its lane, with its value, not its row's place.
        QTest::newRow("status bit")
            << ChartScale::Samples << "MnuChartStatus1_0" << 1 << 1 << QByteArray()
            << "Time Out: 0, sample 2, Time 2008-03-28 12:00:10 UTC"
            << "0";
        // A channel's value with the two decimals of its record box; the tip
        // has every digit.
        QTest::newRow("channel 4")
            << ChartScale::Samples << "MnuChartChannel_4" << 1 << 1 << QByteArray()
            << "+5V RX Bus: 6.10 V, sample 2, Time 2008-03-28 12:00:10 UTC"
            << "6.1 V";
        // Series 0 is channel 1, whose first sample precedes every timestamp, so its read-out says
        // "no timestamp".
        QTest::newRow("no time") << ChartScale::Samples << "MnuChartChannel_4" << 0 << 0
                                 << QByteArray()
                                 << "Battery Charge Reg: -0.01 mA, sample 1, no timestamp"
                                 << "-0.007146611 mA";
        // The read-out rounds to two decimals, while the tooltip keeps the double's full digits.
        QTest::newRow("calibration noise")
            << ChartScale::Time << "MnuChartChannel_2" << 1 << 0 << QByteArray()
            << "Base Temp: 21.78 °C, sample 1, Time 2008-03-28 12:00:20 UTC"
            << "21.781900000000007 °C";
        // The same point under a German numeric locale must show decimal commas in both texts.
        QTest::newRow("decimal comma")
            << ChartScale::Time << "MnuChartChannel_2" << 1 << 0 << QByteArray("de_DE.UTF-8")
            << "Base Temp: 21,78 °C, sample 1, Time 2008-03-28 12:00:20 UTC"
            << "21,781900000000007 °C";
    }

    void readOutNamesTheNearestPoint()
    {
        QFETCH(ChartScale, scale);
        QFETCH(QString, action);
        QFETCH(int, series);
        QFETCH(int, dataIndex);
        QFETCH(QByteArray, numericLocale);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        KissLog log;
        // The first status argument is what the EDAC read-out shows: the second frame's 700
        // appears as "EDAC: 700" at sample 2.
        log.Data(1, 0).Timestamp("Time 2008-03-28 12:00:00 UTC").Status(258, 0, 0).Data(4, 100);
        log.Timestamp("Time 2008-03-28 12:00:10 UTC").Status(700, 0, 0).Data(4, 200);
        log.Timestamp("Time 2008-03-28 12:00:20 UTC").Status(2, 0, 0).Data(2, 131);
        fixture_->Open(fixture_->Write(log));
        // The current numeric locale is saved and restored by the guard on every exit, including
        // the early return from QSKIP.
        const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
        const auto restore = qScopeGuard([&] { std::setlocale(LC_NUMERIC, previous.c_str()); });
        if (!numericLocale.isEmpty() && std::setlocale(LC_NUMERIC, numericLocale) == nullptr) {
            QSKIP("no locale with a decimal comma");
        }
        ChartAction(action)->trigger();
        ChannelChart& chart = *WindowProbe(fixture_->Window()).Chart();
        // The scale is set directly, then replotted so the pixel mapping below matches the drawn
        // chart.
        chart.SetScale(scale);
        chart.replot();
        QCPGraph* graph = chart.SeriesGraph(series);
        const auto point = graph->data()->at(dataIndex);
        const QPointF pixel = graph->coordsToPixels(point->key, point->value);
        // The cursor is 2 px right and 1 px down of the point, so the read-out must pick the
        // nearest point rather than need an exact hit.
        Mouse(chart, QEvent::MouseMove, pixel + QPointF(2, 1), Qt::NoButton, Qt::NoButton);
        QCOMPARE(chart.ReadOut(), text);
        QCOMPARE(chart.toolTip(), tip);
        // Leaving the widget clears both the read-out and the tooltip.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&chart, &leave);
        QCOMPARE(chart.ReadOut(), QString());
        QCOMPARE(chart.toolTip(), QString());
    }

private:
    QAction* ChartAction(const QString& name)
    {
        // Looks the action up by object name in the window; the result is null if no action has
        // that name.
        return fixture_->Window().findChild<QAction*>(name);
    }

    ChannelChart& OpenHundredSamples(ChartScale scale)
    {
        // Opens the 100-sample log, switches to the time scale if asked, then replots so the axis
        // rect and pixel mapping are set before the test measures them.
        fixture_->Open(fixture_->Write(HundredSamples()));
        ChannelChart& chart = *WindowProbe(fixture_->Window()).Chart();
        if (scale == ChartScale::Time) {
            ChartAction("MnuChartTimeAxis")->trigger();
        }
        chart.replot();
        return chart;
    }

    ChannelChart& OpenHundredSamples()
    {
        // Takes the scale from the current data row, so it can only be called in test functions
        // whose _data has a "scale" column.
        QFETCH(ChartScale, scale);
        return OpenHundredSamples(scale);
    }

    std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(ChartViewTest)
#include "chart_view_test.moc"
