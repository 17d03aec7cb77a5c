// SPDX-License-Identifier: GPL-3.0-or-later
// Exports from the "Chart" menu: the chart as shown to PNG, SVG and PDF at
// the chart's size under a title of the log and the shown range, the shown
// points to CSV byte for byte with at most 15 significant digits, the names
// the dialogs suggest, the suffixes that choose a picture's format and those
// refused, and a file that cannot be written.
#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtTest>
#include <algorithm>

#include "model/spacecraft_definition.h"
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

// A pass over midnight.
KissLog OverMidnight()
{
    KissLog log;
    log.Timestamp("Time 2008-03-28 23:59:00 UTC").Data(1, 100);
    log.Timestamp("Time 2008-03-29 00:01:00 UTC").Data(1, 120);
    return log;
}

// The CSV of a chart of one value.
QByteArray CsvOfOneValue(double value)
{
    ChannelChart chart;
    ChartSeries series;
    series.Key = SeriesKey::OfChannel(0);
    series.Name = "v";
    series.Values = {value};
    series.InstantMs = {kNoInstant};
    chart.SetSeries({series});
    return ShownPointsCsv(chart);
}

bool HasTextElement(QCPLayoutGrid& layout)
{
    const QList<QCPLayoutElement*> elements = layout.elements(true);
    return std::any_of(elements.begin(), elements.end(), [](QCPLayoutElement* element) {
        return qobject_cast<QCPTextElement*>(element) != nullptr;
    });
}

}  // namespace

Q_DECLARE_METATYPE(corvane::test::KissLog)

class ChartExportTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>();
        Selection().SetExportFileChooser([this](QWidget*, const QString&,
                                                const QStringList& filters,
                                                const QString& suggested, QString* chosenFilter) {
            offered_ = filters;
            suggested_ = suggested;
            if (!picked_.isEmpty()) {
                *chosenFilter = picked_;
            }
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
                                        "0.941692084,mA\r\n"
                                        "2008-03-28T13:30:00.250Z,+5V RX Bus,3,6.1,V\r\n";
        QTest::newRow("samples 2 to 3, zoomed")
            << false << 1.5 << 3.2
            << header +
                   "2008-03-28T12:00:00.000Z,Battery Charge Reg,2,0.689059723,mA\r\n"
                   "2008-03-28T12:00:00.000Z,+5V RX Bus,2,3.05,V\r\n"
                   "2008-03-28T13:30:00.250Z,Battery Charge Reg,3,0.941692084,mA\r\n"
                   "2008-03-28T13:30:00.250Z,+5V RX Bus,3,6.1,V\r\n";
        QTest::newRow("time") << true << 0.0 << 0.0
                              << header +
                                     "2008-03-28T12:00:00.000Z,Battery Charge Reg,1,"
                                     "0.475455354,mA\r\n"
                                     "2008-03-28T12:00:00.000Z,Battery Charge Reg,2,"
                                     "0.689059723,mA\r\n"
                                     "2008-03-28T12:00:00.000Z,+5V RX Bus,2,3.05,V\r\n"
                                     "2008-03-28T13:30:00.250Z,Battery Charge Reg,3,"
                                     "0.941692084,mA\r\n"
                                     "2008-03-28T13:30:00.250Z,+5V RX Bus,3,6.1,V\r\n";
        // 13:00 to 14:00 UTC holds the second pass only.
        QTest::newRow("time, second pass")
            << true << 1206709200.0 << 1206712800.0
            << header +
                   "2008-03-28T13:30:00.250Z,Battery Charge Reg,3,0.941692084,mA\r\n"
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

    // Names and units with a comma or a quote are quoted as RFC 4180 says.
    void csvQuotesNamesAndUnits()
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
                       "1970-01-01T00:00:00.000Z,\"Bus \"\"A\"\", left\",1,0.3,\"m,A\"\r\n"
                       ",\"Bus \"\"A\"\", left\",2,1e-07,\"m,A\"\r\n"
                       ",\"Bus \"\"A\"\", left\",3,123456789.125,\"m,A\"\r\n"
                       "1969-12-31T23:59:59.999Z,\"Bus \"\"A\"\", left\",4,-2.5e+300,\"m,A\"\r\n"));
    }

    // Digits past the fifteenth are the noise of the calibration's
    // arithmetic; a value with fewer keeps its shortest text.
    void csvValuesHaveAtMostFifteenSignificantDigits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("calibration polynomial") << CalibrateSample(2, 131) << QByteArray("21.7819");
        QTest::newRow("whole") << 5.0 << QByteArray("5");
        QTest::newRow("a tenth") << 0.1 << QByteArray("0.1");
        QTest::newRow("a sum off in the 17th digit") << 0.1 + 0.2 << QByteArray("0.3");
        QTest::newRow("a third") << 1.0 / 3 << QByteArray("0.333333333333333");
        QTest::newRow("tiny") << 1e-7 << QByteArray("1e-07");
        QTest::newRow("tiny, 17 digits")
            << 1.2345678901234567e-300 << QByteArray("1.23456789012346e-300");
        QTest::newRow("large") << 123456789.125 << QByteArray("123456789.125");
        QTest::newRow("large, 17 digits") << 123456789012.34567 << QByteArray("123456789012.346");
        QTest::newRow("negative") << -2.5e300 << QByteArray("-2.5e+300");
    }

    void csvValuesHaveAtMostFifteenSignificantDigits()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(CsvOfOneValue(value), "utc,series,sample,value,unit\r\n,v,1," + text + ",\r\n");
    }

    void dialogsSuggestTheLogsName_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("picture") << "MnuChartExportPicture"
                                 << "pass.kss"
                                 << "pass.png";
        QTest::newRow("CSV") << "MnuChartExportCsv"
                             << "pass.kss"
                             << "pass.csv";
        QTest::newRow("dots in the name") << "MnuChartExportPicture"
                                          << "pass.2008-03-28.kss"
                                          << "pass.2008-03-28.png";
        QTest::newRow("no suffix") << "MnuChartExportCsv"
                                   << "pass"
                                   << "pass.csv";
        QTest::newRow("no log") << "MnuChartExportPicture" << QString() << QString();
    }

    void dialogsSuggestTheLogsName()
    {
        QFETCH(QString, action);
        QFETCH(QString, log);
        QFETCH(QString, suggested);
        if (!log.isEmpty()) {
            fixture_->Open(fixture_->Write(TwoChannelsWithAGap(), log));
        }
        Trigger(action);
        QCOMPARE(suggested_,
                 suggested.isEmpty() ? QString() : QDir(fixture_->Dir()).filePath(suggested));
    }

    // A picture's suffix chooses its format, in any case; a name without
    // one takes the chosen filter's; another suffix is refused and nothing
    // written. A CSV table takes any name.
    void exportNamesChooseTheFormat_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start");
        const QString picture = "MnuChartExportPicture";
        const QByteArray png = "\x89PNG";
        const QByteArray svg = "<?xml";
        const QByteArray pdf = "%PDF-";
        QTest::newRow("PNG") << picture << "chart.png" << QString() << "chart.png" << png;
        QTest::newRow("SVG in capitals")
            << picture << "chart.SVG" << QString() << "chart.SVG" << svg;
        QTest::newRow("PDF, mixed case")
            << picture << "chart.Pdf" << QString() << "chart.Pdf" << pdf;
        QTest::newRow("dots before the suffix")
            << picture << "pass.2008.svg" << QString() << "pass.2008.svg" << svg;
        QTest::newRow("no suffix, first filter")
            << picture << "chart" << QString() << "chart.png" << png;
        QTest::newRow("no suffix, SVG chosen") << picture << "chart"
                                               << "SVG drawing (*.svg)"
                                               << "chart.svg" << svg;
        QTest::newRow("no suffix, PDF chosen") << picture << "chart"
                                               << "PDF document (*.pdf)"
                                               << "chart.pdf" << pdf;
        QTest::newRow("JPEG refused")
            << picture << "chart.jpg" << QString() << QString() << QByteArray();
        QTest::newRow("another suffix refused whatever the filter")
            << picture << "chart.txt"
            << "SVG drawing (*.svg)" << QString() << QByteArray();
        QTest::newRow("CSV, no suffix")
            << "MnuChartExportCsv"
            << "points" << QString() << "points.csv" << QByteArray("utc,series");
        QTest::newRow("CSV, another suffix kept")
            << "MnuChartExportCsv"
            << "points.txt" << QString() << "points.txt" << QByteArray("utc,series");
    }

    void exportNamesChooseTheFormat()
    {
        QFETCH(QString, action);
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        fixture_->Open(fixture_->Write(TwoChannelsWithAGap()));
        const QDir dir(fixture_->Dir());
        const QStringList before = dir.entryList(QDir::Files);
        chosen_ = dir.filePath(name);
        picked_ = filter;
        Trigger(action);
        auto* refusal = fixture_->Window().findChild<QMessageBox*>("ExportSuffixRefused");
        if (written.isEmpty()) {
            QVERIFY(refusal != nullptr);
            QVERIFY(refusal->isVisible());
            QCOMPARE(refusal->text(),
                     name + " was not saved: the name must end in .png, .svg or .pdf.");
            QCOMPARE(dir.entryList(QDir::Files), before);
            refusal->close();
            return;
        }
        QVERIFY(refusal == nullptr);
        QStringList expected = before + QStringList{written};
        expected.sort();
        QCOMPARE(dir.entryList(QDir::Files, QDir::Name), expected);
        QVERIFY(ReadFile(dir.filePath(written)).startsWith(start));
    }

    void pictureIsTitledWithTheLogAndTheShownRange_data()
    {
        QTest::addColumn<KissLog>("log");
        QTest::addColumn<bool>("time");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("title");
        QTest::newRow("samples") << TwoChannelsWithAGap() << false << 0.0 << 0.0
                                 << "pass.kss, samples 1-3";
        QTest::newRow("samples 2 to 3, zoomed")
            << TwoChannelsWithAGap() << false << 1.5 << 3.2 << "pass.kss, samples 2-3";
        QTest::newRow("panned past the last sample")
            << TwoChannelsWithAGap() << false << 1.5 << 9.0 << "pass.kss, samples 2-3";
        // The full view's room before and after the points names no time.
        QTest::newRow("time") << TwoChannelsWithAGap() << true << 0.0 << 0.0
                              << "pass.kss, 2008-03-28 12:00:00 - 13:30:00 UTC";
        // 13:00 to 14:00 UTC, the log ending at 13:30.
        QTest::newRow("time, second pass")
            << TwoChannelsWithAGap() << true << 1206709200.0 << 1206712800.0
            << "pass.kss, 2008-03-28 13:00:00 - 13:30:00 UTC";
        QTest::newRow("time, over midnight")
            << OverMidnight() << true << 0.0 << 0.0
            << "pass.kss, 2008-03-28 23:59:00 - 2008-03-29 00:01:00 UTC";
    }

    // The title is the file's: the window's chart shows none.
    void pictureIsTitledWithTheLogAndTheShownRange()
    {
        QFETCH(KissLog, log);
        QFETCH(bool, time);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QString, title);
        fixture_->Open(fixture_->Write(log));
        if (time) {
            Trigger("MnuChartTimeAxis");
        }
        ChannelChart& chart = *WindowProbe(fixture_->Window()).Chart();
        if (from < to) {
            chart.xAxis->setRange(from, to);
        }
        chart.replot();
        const QRect plotBefore = chart.axisRect()->outerRect();
        const int rowsBefore = chart.plotLayout()->rowCount();
        chosen_ = QDir(fixture_->Dir()).filePath("chart.svg");
        Trigger("MnuChartExportPicture");
        const QByteArray drawing = ReadFile(chosen_);
        QVERIFY2(drawing.contains(">" + title.toUtf8() + "<"), drawing.constData());
        QCOMPARE(chart.plotLayout()->rowCount(), rowsBefore);
        QVERIFY(!HasTextElement(*chart.plotLayout()));
        QCOMPARE(chart.axisRect()->outerRect(), plotBefore);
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
    // What the dialog answers: the path, and the filter picked (empty: the
    // first, as offered).
    QString chosen_;
    QString picked_;
    // What the dialog was asked with.
    QStringList offered_;
    QString suggested_;
};

QTEST_MAIN(ChartExportTest)
#include "chart_export_test.moc"
