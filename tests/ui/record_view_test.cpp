// SPDX-License-Identifier: GPL-3.0-or-later
// The record view and the record slider: values, EDAC, lamps, timestamp,
// hex line and position text, and how a run's end refreshes them.
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include "ui/channel_chart.h"
#include "ui/shape.h"
#include "ui/timestamp_views.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// One letter per lamp from the top: G green, R red, S grey.
QString LampLetters(const std::array<Shape*, kStatusLampCount>& lamps)
{
    QString letters;
    for (const Shape* lamp : lamps) {
        const QRgb rgb = lamp->FillColour().rgb() & 0xFFFFFF;
        letters += rgb == 0x00FF00 ? 'G' : rgb == 0xFF0000 ? 'R' : rgb == 0x808080 ? 'S' : '?';
    }
    return letters;
}

KissLog DataFrames(int count, std::uint8_t channel)
{
    KissLog log;
    for (int k = 1; k <= count; ++k) {
        log.Data(channel, static_cast<std::uint8_t>(k));
    }
    return log;
}

}  // namespace

class RecordViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    // The record view and the chart label show their parts of a binary
    // timestamp's text.
    void timestampSlices()
    {
        const std::string text = "Time 2018-12-11 17:05:31.370 UTC";
        QCOMPARE(RecordViewTimestamp(text), std::string_view("2018-12-11 17:05:31.370 UTC"));
        QCOMPARE(ChartTimeLabel(text), std::string_view("17:05:31"));
        QCOMPARE(ChartTimeLabel("Time"), std::string_view());
    }

    void statusLamps_data()
    {
        QTest::addColumn<int>("status1");
        QTest::addColumn<int>("status2");
        QTest::addColumn<QString>("lamps1");
        QTest::addColumn<QString>("lamps2");
        QTest::newRow("129") << 129 << 0x7E << "GRRRRRRG"
                             << "RGGGGGGR";
        QTest::newRow("none set") << 0 << 255 << "RRRRRRRR"
                                  << "GGGGGGGG";
        QTest::newRow("single bits") << 0x20 << 0x01 << "RRGRRRRR"
                                     << "RRRRRRRG";
    }

    void statusLamps()
    {
        QFETCH(int, status1);
        QFETCH(int, status2);
        QFETCH(QString, lamps1);
        QFETCH(QString, lamps2);
        KissLog log;
        log.Status(7, static_cast<std::uint8_t>(status1), static_cast<std::uint8_t>(status2));
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        QCOMPARE(LampLetters(form.Shape1), lamps1);
        QCOMPARE(LampLetters(form.Shape2), lamps2);
    }

    void statusRecordShowsEdacAndHexLine()
    {
        fixture_->Open(fixture_->Write(ShortPassLog()));
        Form1& form = fixture_->Window();
        form.HScroll1->setValue(1);
        QCOMPARE(form.Text5->text(), QString("258"));
        QCOMPARE(form.Text6->text(), QString("01 02 81 7E      [status frame]"));
        QCOMPARE(form.Text3[0]->text(), QString("2008-03-28 12:34:56 UTC"));
        for (int k = 0; k < kChannelCount; ++k) {
            QCOMPARE(form.Text1[k]->text(), QString("0.00"));
        }
    }

    void dataRecordShowsItsValueOnly()
    {
        fixture_->Open(fixture_->Write(ShortPassLog()));
        Form1& form = fixture_->Window();
        form.HScroll1->setValue(2);
        QCOMPARE(form.Text2->text(), QString("#2 / 2"));
        for (int k = 0; k < kChannelCount; ++k) {
            QCOMPARE(form.Text1[k]->text(), QString(k == 2 ? "40.54" : "0.00"));
        }
        QCOMPARE(form.Text5->text(), QString("0"));
        QCOMPARE(LampLetters(form.Shape1) + LampLetters(form.Shape2), QString(16, 'S'));
        QCOMPARE(form.Text6->text(), QString("02 64              [data frame channel #2]"));
        QCOMPARE(form.Text3[0]->text(), QString("2008-03-28 12:34:56 UTC"));
    }

    void timestampBoxShowsTwentyEightCharactersAfterThePrefix_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("shorter than the prefix") << QByteArray("Tim") << "";
        QTest::newRow("long") << QByteArray("Time 2008-03-28 12:34:56 UTC and a long tail")
                              << "2008-03-28 12:34:56 UTC and ";
        QTest::newRow("degree sign") << QByteArray(
                                            "Time 25\xB0"
                                            "C")
                                     << "25°C";
    }

    void timestampBoxShowsTwentyEightCharactersAfterThePrefix()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, shown);
        KissLog log;
        log.Timestamp(text.toStdString()).Data(1, 1);
        fixture_->Open(fixture_->Write(log));
        QCOMPARE(fixture_->Window().Text3[0]->text(), shown);
    }

    void recordWithoutTimestampSaysSo()
    {
        fixture_->Open(fixture_->Write(DataFrames(1, 4)));
        QCOMPARE(fixture_->Window().Text3[0]->text(), QString("no timestamp"));
    }

    void sliderAtThreeOfTwelve()
    {
        fixture_->Open(fixture_->Write(DataFrames(12, 3)));
        Form1& form = fixture_->Window();
        QCOMPARE(form.HScroll1->maximum(), 12);
        form.HScroll1->setValue(3);
        QCOMPARE(form.Text2->text(), QString("#3 / 12"));
        QCOMPARE(form.Text6->text(), QString("03 03              [data frame channel #3]"));
    }

    void sliderKeepsItsValueBetweenRuns()
    {
        Form1& form = fixture_->Window();
        fixture_->Drop({fixture_->Write(DataFrames(12, 3), "twelve.kss")});
        form.HScroll1->setValue(5);
        fixture_->Drop({fixture_->Write(DataFrames(3, 3), "three.kss")});
        QCOMPARE(form.HScroll1->value(), 3);
        QCOMPARE(form.Text2->text(), QString("#3 / 3"));
        QCOMPARE(form.Text6->text(), QString("03 03              [data frame channel #3]"));
        fixture_->Drop({fixture_->Write(DataFrames(12, 3), "twelve.kss")});
        QCOMPARE(form.HScroll1->value(), 3);
        QCOMPARE(form.Text2->text(), QString("#3 / 12"));
    }

    void runWithoutRecordsShowsAnEmptyView()
    {
        Form1& form = fixture_->Window();
        fixture_->Drop({fixture_->Write(ShortPassLog(), "short.kss")});
        KissLog empty;
        empty.Raw("no frames here").Timestamp("Time 2008-03-28 12:34:56 UTC");
        fixture_->Drop({fixture_->Write(empty, "empty.kss")});
        QVERIFY(form.LastRunResult().IsComplete());
        QVERIFY(!form.HScroll1->isEnabled());
        QCOMPARE(form.Text2->text(), QString("#0 / 0"));
        // Nothing here is a reading: blank values and EDAC, grey lamps.
        for (int k = 0; k < kChannelCount; ++k) {
            QCOMPARE(form.Text1[k]->text(), QString());
        }
        QCOMPARE(form.Text5->text(), QString());
        QCOMPARE(LampLetters(form.Shape1) + LampLetters(form.Shape2), QString(16, 'S'));
        QCOMPARE(form.Text3[0]->text(), QString("no timestamp"));
        QCOMPARE(form.Text6->text(), QString());
        QCOMPARE(form.MSChart1->PointCount(), 0);
        QCOMPARE(form.MSChart1->Note(), QString("no samples"));
        form.Option1[4]->click();
        QCOMPARE(form.MSChart1->Note(), QString("no samples"));

        fixture_->Drop({fixture_->Write(ShortPassLog(), "short.kss")});
        QCOMPARE(form.MSChart1->Note(), QString());
        QCOMPARE(form.Text5->text(), QString("258"));
    }

    void abortedRunLeavesSliderAndViewUntouched()
    {
        Form1& form = fixture_->Window();
        fixture_->Drop({fixture_->Write(ShortPassLog(), "short.kss")});
        form.HScroll1->setValue(1);
        form.Option1[2]->click();
        KissLog aborted;
        aborted.Data(2, 7).Data(2, 8).LongFrame(513);
        fixture_->Drop({fixture_->Write(aborted, "aborted.kss")});
        QCOMPARE(form.Text3[3]->text(), QString("no kiss file"));
        QCOMPARE(form.HScroll1->maximum(), 2);
        QCOMPARE(form.HScroll1->value(), 1);
        QCOMPARE(form.Text2->text(), QString("#1 / 2"));
        QCOMPARE(form.Text5->text(), QString("258"));
        QCOMPARE(LampLetters(form.Shape1), QString("GRRRRRRG"));
        QVERIFY(form.Option1[2]->isChecked());
        QCOMPARE(form.MSChart1->PointCount(), 1);
        QVERIFY(!QFile::exists(fixture_->Dir() + "/aborted.csv"));
    }

private:
    std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(RecordViewTest)
#include "record_view_test.moc"
