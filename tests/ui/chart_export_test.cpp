// SPDX-License-Identifier: GPL-3.0-or-later
// Exports from the "Chart" menu: the chart as shown to PNG, SVG and PDF at
// the chart's size, the shown points to CSV byte for byte, and a file that
// cannot be written.
#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtTest>

#include "ui/chart/channel_chart.h"
#include "ui/chart/chart_export.h"
#include "ui/chart/chart_selection.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Two channels in two passes ninety minutes apart; the first sample of
// channel 4 comes before any timestamp frame.
KissLog TwoChannelsWithAGap()
{
    KissLog log;
    log.Data(4, 50).Timestamp("Time 2008-03-28 12:00:00 UTC");
    log.Data(1, 100).Data(4, 100).Data(1, 120);
    log.Timestamp("Time 2008-03-28 13:30:00.250 UTC").Data(4, 200).Data(1, 140);
    return log;
}

}  // namespace

class ChartExportTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>();
        Selection().SetExportFileChooser(
            [this](QWidget*, const QString&, const QStringList& filters) {
                offered_ = filters;
                return chosen_;
            });
    }
    void cleanup() { fixture_.reset(); }

    void pictureOpensAtTheChartsSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("PNG") << "chart.png";
        QTest::newRow("SVG") << "chart.svg";
        QTest::newRow("PDF") << "chart.pdf";
    }

    void pictureOpensAtTheChartsSize()
    {
        QFETCH(QString, name);
        fixture_->Open(fixture_->Write(TwoChannelsWithAGap()));
        Trigger("MnuChartChannel_4");
        Trigger("MnuChartTimeAxis");
        ChannelChart& chart = *WindowProbe(fixture_->Window()).Chart();
        chosen_ = QDir(fixture_->Dir()).filePath(name);
        Trigger("MnuChartExportPicture");
        QCOMPARE(offered_, QStringList({"PNG picture (*.png)", "SVG drawing (*.svg)",
                                        "PDF document (*.pdf)"}));
        const QByteArray bytes = ReadFile(chosen_);
        if (name.endsWith(".png")) {
            const QImage image = QImage::fromData(bytes, "PNG");
            QCOMPARE(image.size(), chart.size());
            // Not blank: the plot's frame and the series are drawn.
            QVERIFY(image.pixelColor(chart.axisRect()->rect().bottomLeft()) != QColor(Qt::white));
        } else if (name.endsWith(".svg")) {
            QSvgRenderer drawing(bytes);
            QVERIFY(drawing.isValid());
            QCOMPARE(drawing.viewBoxF(), QRectF(chart.rect()));
            // As wide on paper as the chart on the screen.
            const auto width = QRegularExpression("width=\"([0-9.]+)mm\"").match(bytes);
            QVERIFY(width.hasMatch());
            QVERIFY(std::abs(width.captured(1).toDouble() -
                             chart.width() * 25.4 / chart.logicalDpiX()) < 0.01);
            QVERIFY(bytes.contains("+5V RX Bus [V]"));
        } else {
            QVERIFY(bytes.startsWith("%PDF-"));
            // One page of the chart's size in points.
            const auto box =
                QRegularExpression("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]").match(bytes);
            QVERIFY(box.hasMatch());
            QCOMPARE(box.captured(1).toDouble(), double(chart.width()));
            QCOMPARE(box.captured(2).toDouble(), double(chart.height()));
        }
        QCOMPARE(WindowProbe(fixture_->Window()).AddressText(), QString());
    }

    void csvHoldsTheShownPoints_data()
    {
        QTest::addColumn<bool>("time");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QByteArray>("csv");
        const QByteArray header = "utc,series,sample,value,unit\r\n";
        QTest::newRow("samples") << false << 0.0 << 0.0
                                 << header +
                                        "2008-03-28T12:00:00.000Z,Battery Charge Reg,1,"
                                        "0.475455354,mA\r\n"
                                        ",+5V RX Bus,1,1.525,V\r\n"
                                        "2008-03-28T12:00:00.000Z,Battery Charge Reg,2,"
                                        "0.689059723,mA\r\n"
                                        "2008-03-28T12:00:00.000Z,+5V RX Bus,2,3.05,V\r\n"
                                        "2008-03-28T13:30:00.250Z,Battery Charge Reg,3,"
                                        "0.9416920839999999,mA\r\n"
                                        "2008-03-28T13:30:00.250Z,+5V RX Bus,3,6.1,V\r\n";
        QTest::newRow("samples 2 to 3, zoomed")
            << false << 1.5 << 3.2
            << header +
                   "2008-03-28T12:00:00.000Z,Battery Charge Reg,2,0.689059723,mA\r\n"
                   "2008-03-28T12:00:00.000Z,+5V RX Bus,2,3.05,V\r\n"
                   "2008-03-28T13:30:00.250Z,Battery Charge Reg,3,0.9416920839999999,mA\r\n"
                   "2008-03-28T13:30:00.250Z,+5V RX Bus,3,6.1,V\r\n";
        QTest::newRow("time") << true << 0.0 << 0.0
                              << header +
                                     "2008-03-28T12:00:00.000Z,Battery Charge Reg,1,"
                                     "0.475455354,mA\r\n"
                                     "2008-03-28T12:00:00.000Z,Battery Charge Reg,2,"
                                     "0.689059723,mA\r\n"
                                     "2008-03-28T12:00:00.000Z,+5V RX Bus,2,3.05,V\r\n"
                                     "2008-03-28T13:30:00.250Z,Battery Charge Reg,3,"
                                     "0.9416920839999999,mA\r\n"
                                     "2008-03-28T13:30:00.250Z,+5V RX Bus,3,6.1,V\r\n";
        // 13:00 to 14:00 UTC holds the second pass only.
        QTest::newRow("time, second pass")
            << true << 1206709200.0 << 1206712800.0
            << header +
                   "2008-03-28T13:30:00.250Z,Battery Charge Reg,3,0.9416920839999999,mA\r\n"
                   "2008-03-28T13:30:00.250Z,+5V RX Bus,3,6.1,V\r\n";
    }

    void csvHoldsTheShownPoints()
    {
        QFETCH(bool, time);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QByteArray, csv);
        fixture_->Open(fixture_->Write(TwoChannelsWithAGap()));
        Trigger("MnuChartChannel_4");
        if (time) {
            Trigger("MnuChartTimeAxis");
        }
        if (from < to) {
            WindowProbe(fixture_->Window()).Chart()->xAxis->setRange(from, to);
        }
        chosen_ = QDir(fixture_->Dir()).filePath("shown.csv");
        Trigger("MnuChartExportCsv");
        QCOMPARE(offered_, QStringList({"CSV table (*.csv)"}));
        QCOMPARE(ReadFile(chosen_), csv);
    }

    // Names and units with a comma or a quote are quoted as RFC 4180 says;
    // values keep every digit and read back as the same double.
    void csvQuotesAndKeepsEveryDigit()
    {
        ChannelChart chart;
        ChartSeries series;
        series.Key = SeriesKey::OfChannel(0);
        series.Name = "Bus \"A\", left";
        series.Unit = "m,A";
        series.Values = {0.1 + 0.2, 1e-7, 123456789.125, -2.5e300};
        series.InstantMs = {0, kNoInstant, kNoInstant, -1};
        chart.SetSeries({series});
        QCOMPARE(
            ShownPointsCsv(chart),
            QByteArray("utc,series,sample,value,unit\r\n"
                       "1970-01-01T00:00:00.000Z,\"Bus \"\"A\"\", left\",1,"
                       "0.30000000000000004,\"m,A\"\r\n"
                       ",\"Bus \"\"A\"\", left\",2,1e-07,\"m,A\"\r\n"
                       ",\"Bus \"\"A\"\", left\",3,123456789.125,\"m,A\"\r\n"
                       "1969-12-31T23:59:59.999Z,\"Bus \"\"A\"\", left\",4,-2.5e+300,\"m,A\"\r\n"));
    }

    void anExportThatCannotBeWrittenSaysSo_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("picture") << "MnuChartExportPicture";
        QTest::newRow("CSV") << "MnuChartExportCsv";
    }

    void anExportThatCannotBeWrittenSaysSo()
    {
        QFETCH(QString, action);
        fixture_->Open(fixture_->Write(TwoChannelsWithAGap()));
        chosen_ = QDir(fixture_->Dir()).filePath("missing/chart.png");
        Trigger(action);
        QCOMPARE(WindowProbe(fixture_->Window()).AddressText(), "cannot write " + chosen_);
    }

    void aCancelledExportWritesNothing()
    {
        fixture_->Open(fixture_->Write(TwoChannelsWithAGap()));
        const QString before = WindowProbe(fixture_->Window()).AddressText();
        const QStringList files = QDir(fixture_->Dir()).entryList(QDir::Files);
        chosen_.clear();
        Trigger("MnuChartExportCsv");
        Trigger("MnuChartExportPicture");
        QCOMPARE(WindowProbe(fixture_->Window()).AddressText(), before);
        QCOMPARE(QDir(fixture_->Dir()).entryList(QDir::Files), files);
    }

private:
    ChartSelection& Selection()
    {
        return *fixture_->Window().findChild<ChartSelection*>("ChartSelection");
    }

    void Trigger(const QString& name)
    {
        auto* action = fixture_->Window().findChild<QAction*>(name);
        QVERIFY2(action != nullptr, qPrintable(name));
        action->trigger();
    }

    std::unique_ptr<WindowFixture> fixture_;
    QString chosen_;
    QStringList offered_;
};

QTEST_MAIN(ChartExportTest)
#include "chart_export_test.moc"
