// SPDX-License-Identifier: GPL-3.0-or-later
// The window's view of limits: dashed yellow and red lines on the value
// axis of each charted series with limits, taken in by the fit when near
// the values and turned off by Chart / Limit Lines; the count of limit
// events on the status bar; and Info / Limit Events, whose rows are the
// run's events and whose double-click shows an event's record.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QtTest>
#include <array>
#include <map>

#include "ui/chart/channel_chart.h"
#include "ui/common/file_names.h"
#include "ui/dialogs/limit_events_window.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Channel 2 reads its raw byte as degrees; channel 1 keeps no limits.
const QByteArray kLimits =
    "name: Limits\n"
    "channels:\n"
    "  - channel: 2\n"
    "    poly: [0, 1]\n"
    "    limits: {red_low: 20, yellow_low: 90, yellow_high: 150, red_high: 200}\n"
    "edac:\n"
    "  limits: {yellow_high: 1000}\n";

constexpr const char* kFirstTime = "Time 2008-03-28 12:00:00 UTC";
constexpr const char* kLaterTime = "Time 2008-03-28 12:00:10 UTC";

// Records: 1 channel 1, 2 to 3 channel 2 (100, 160), 4 status (EDAC 1500),
// 5 to 6 channel 2 (210, 120).
KissLog CrossingPass()
{
    KissLog log;
    log.Timestamp(kFirstTime).Data(1, 50).Data(2, 100).Data(2, 160);
    log.Timestamp(kLaterTime).Status(1500, 0, 0).Data(2, 210).Data(2, 120);
    return log;
}

// Each line's value and colour, by value.
std::map<double, QColor> LinesOn(const ChannelChart& chart, const QCPAxis* axis)
{
    std::map<double, QColor> lines;
    for (const QCPItemLine* line : chart.LimitLines()) {
        if (line->start->valueAxis() == axis) {
            lines[line->start->coords().y()] = line->pen().color();
        }
    }
    return lines;
}

bool IsYellow(const QColor& colour) { return colour.hue() >= 40 && colour.hue() <= 60; }
bool IsRed(const QColor& colour) { return colour.hue() <= 10 || colour.hue() >= 350; }

}  // namespace

class LimitViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    // Channel 2, added beside channel 1, reads on the right axis, and its
    // four limits stand there as dashed lines; channel 1 has none.
    void limitLinesStandOnTheChannelsAxis()
    {
        Form1& form = UseLimits();
        fixture_->Open(fixture_->Write(CrossingPass()));
        const WindowProbe probe(form);
        ChannelChart& chart = *probe.Chart();
        QVERIFY(chart.LimitLines().empty());
        ChartAction(form, "MnuChartChannel_2")->trigger();
        QCOMPARE(chart.SeriesAxis(1), chart.yAxis2);
        const std::map<double, QColor> lines = LinesOn(chart, chart.yAxis2);
        QCOMPARE(lines.size(), chart.LimitLines().size());
        QCOMPARE(lines.size(), std::size_t{4});
        QVERIFY(IsRed(lines.at(20)));
        QVERIFY(IsYellow(lines.at(90)));
        QVERIFY(IsYellow(lines.at(150)));
        QVERIFY(IsRed(lines.at(200)));
        for (const QCPItemLine* line : chart.LimitLines()) {
            QCOMPARE(line->pen().style(), Qt::DashLine);
        }
        // The fit takes in the yellow limit just below the values, not the
        // red one far below them.
        QVERIFY(chart.yAxis2->range().lower < 90);
        QVERIFY(chart.yAxis2->range().lower > 20);

        QAction* toggle = probe.Action("MnuLimitLines");
        QVERIFY(toggle->isChecked());
        toggle->trigger();
        QVERIFY(chart.LimitLines().empty());
        QVERIFY(chart.yAxis2->range().lower > 90);
        // The choice is kept for the next start.
        QVERIFY(!WindowProbe(Form1(fixture_->Store())).Action("MnuLimitLines")->isChecked());
        toggle->trigger();
        QCOMPARE(chart.LimitLines().size(), std::size_t{4});
        ChartAction(form, "MnuChartChannel_2")->trigger();
        QVERIFY(chart.LimitLines().empty());
    }

    // New limits decode the log again, and the lines follow them.
    void limitLinesFollowTheDefinition()
    {
        Form1& form = UseLimits();
        fixture_->Open(fixture_->Write(CrossingPass()));
        const WindowProbe probe(form);
        probe.Option(2)->click();
        ChannelChart& chart = *probe.Chart();
        QCOMPARE(chart.LimitLines().size(), std::size_t{4});
        const QString path = WriteText(fixture_->Dir() + "/moved.yaml",
                                       "name: Moved\n"
                                       "channels:\n"
                                       "  - {channel: 2, poly: [0, 1], limits: {red_high: 300}}\n");
        QVERIFY(form.UseDefinition(ToFileSystem(path), true));
        WaitForRunEnd(form);
        probe.Option(2)->click();
        QCOMPARE(LinesOn(chart, chart.SeriesAxis(0)).size(), std::size_t{1});
        QVERIFY(IsRed(LinesOn(chart, chart.SeriesAxis(0)).at(300)));
        QCOMPARE(fixture_->Store().LimitEvents.size(), std::size_t{0});
    }

    void statusBarCountsTheLimitEvents_data()
    {
        QTest::addColumn<QByteArray>("definition");
        QTest::addColumn<int>("crossings");  // channel 2 values of the crossing pass
        QTest::addColumn<QString>("fact");   // empty: hidden
        QTest::newRow("no limits") << QByteArray() << 4 << QString();
        QTest::newRow("none") << kLimits << 1 << "0 limit events";
        QTest::newRow("one") << kLimits << 2 << "1 limit event";
        QTest::newRow("three") << kLimits << 4 << "3 limit events";
    }

    // The count follows the run; a definition without limits has none.
    void statusBarCountsTheLimitEvents()
    {
        QFETCH(QByteArray, definition);
        QFETCH(int, crossings);
        QFETCH(QString, fact);
        Form1& form = definition.isEmpty() ? fixture_->Window() : UseLimits();
        KissLog log;
        const std::array<std::uint8_t, 4> values{100, 160, 210, 120};
        for (int k = 0; k < crossings; ++k) {
            log.Data(2, values[static_cast<std::size_t>(k)]);
        }
        fixture_->Open(fixture_->Write(log));
        const auto* label = WindowProbe(form).Find<QLabel>("LimitEventsFact");
        QCOMPARE(label->isVisible(), !fact.isEmpty());
        if (!fact.isEmpty()) {
            QCOMPARE(label->text(), fact);
        }
    }

    // The rows are the store's events in frame order, worded; a
    // double-click shows the event's record; a new run refreshes the rows;
    // Escape closes the window.
    void theEventListShowsTheEventsAndGoesToTheirRecords()
    {
        Form1& form = UseLimits();
        fixture_->Open(fixture_->Write(CrossingPass()));
        const WindowProbe probe(form);
        QCOMPARE(probe.Find<QLabel>("LimitEventsFact")->text(), QString("4 limit events"));
        probe.Action("MnuLimitEvents")->trigger();
        LimitEventsWindow* window = form.LimitEvents();
        QVERIFY(window != nullptr);
        QCOMPARE(window->objectName(), QString("LimitEventsWindow"));
        QVERIFY(window->isVisible());
        auto* table = window->findChild<QTableView*>("LimitEventTable");
        const QAbstractItemModel* model = table->model();
        const QList<QStringList> expected{
            {kFirstTime, "Base Temp", "160.00 °C", "yellow high", "green"},
            {kLaterTime, "EDAC", "1500", "yellow high", "green"},
            {kLaterTime, "Base Temp", "210.00 °C", "red high", "yellow high"},
            {kLaterTime, "Base Temp", "120.00 °C", "green", "red high"},
        };
        QCOMPARE(model->rowCount(), static_cast<int>(fixture_->Store().LimitEvents.size()));
        QCOMPARE(model->rowCount(), static_cast<int>(expected.size()));
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column) {
                cells << model->index(row, column).data().toString();
            }
            QCOMPARE(cells, expected[row]);
        }

        const std::array<int, 4> records{3, 4, 5, 6};
        for (int row = model->rowCount() - 1; row >= 0; --row) {
            const QPoint centre = table->visualRect(model->index(row, 0)).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
            QCOMPARE(probe.SliderValue(), records[static_cast<std::size_t>(row)]);
        }
        QCOMPARE(probe.ValueText(2), QString("160.00"));

        KissLog shorter;
        shorter.Data(2, 100).Data(2, 160);
        fixture_->Open(fixture_->Write(shorter, "shorter.kss"));
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, 2).data().toString(), QString("160.00 °C"));

        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }

private:
    // The window, deciding by the definition with limits.
    Form1& UseLimits()
    {
        Form1& form = fixture_->Window();
        const QString path = WriteText(fixture_->Dir() + "/limits.yaml", kLimits);
        if (!form.UseDefinition(ToFileSystem(path), true)) {
            qFatal("the definition was refused");
        }
        return form;
    }

    std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(LimitViewTest)
#include "limit_view_test.moc"
