// SPDX-License-Identifier: GPL-3.0-or-later
// The record view and the record slider: values, EDAC, lamps, timestamp,
// hex line and position text, and how a run's end refreshes them.
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include "output/number_format.h"
#include "ui/chart/channel_chart.h"
#include "ui/common/shape.h"
#include "ui/common/timestamp_views.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// One letter per lamp from the top: G green, R red, S grey.
QString LampLetters(const std::array<Shape*, kStatusLampCount>& lamps)
{
    // Alpha is masked off, so only the RGB fill counts. Any other colour gives "?", which no
    // expected string contains, so an unexpected colour fails the comparison.
    QString letters;
    for (const Shape* lamp : lamps) {
        const QRgb rgb = lamp->FillColour().rgb() & 0xFFFFFF;
        letters += rgb == 0x00FF00 ? 'G' : rgb == 0xFF0000 ? 'R' : rgb == 0x808080 ? 'S' : '?';
    }
    return letters;
}

// Every frame goes to the one channel given, with raw values 1 to count, so record k carries raw
// k. For example, record 3 of DataFrames(12, 3) shows the hex "03 03".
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
        // The record view keeps everything after the "Time " prefix, while the chart label keeps
        // only the time of day. Text that is just the word "Time" gives an empty label.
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
        // Each lamp string runs from the top; a set bit shows G and a clear bit shows R. 0x20
        // lights the third lamp and 0x01 the last, so the top lamp is bit 7. 129 sets bits 7 and
        // 0, and 0x7E sets bits 1 to 6.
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
        const WindowProbe probe(form);
        QCOMPARE(LampLetters(probe.Lamps(1)), lamps1);
        QCOMPARE(LampLetters(probe.Lamps(2)), lamps2);
    }

    void statusRecordShowsEdacAndHexLine()
    {
        fixture_->Open(fixture_->Write(ShortPassLog()));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        // Record 1 of ShortPassLog is its status frame: EDAC reads 258, and every channel shows
        // 0.00.
        probe.MoveSlider(1);
        QCOMPARE(probe.EdacText(), QString("258"));
        QCOMPARE(probe.HexLineText(), QString("01 02 81 7E      [status frame]"));
        QCOMPARE(probe.TimestampText(), QString("2008-03-28 12:34:56 UTC"));
        for (int k = 0; k < kChannelCount; ++k) {
            QCOMPARE(probe.ValueText(k), QString("0.00"));
        }
    }

    void dataRecordShowsItsValueOnly()
    {
        fixture_->Open(fixture_->Write(ShortPassLog()));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        // Record 2 is a data frame on channel 2. Only that box shows a value, EDAC reads 0, and
        // all sixteen lamps are grey.
        probe.MoveSlider(2);
        QCOMPARE(probe.PositionText(), QString("#2 / 2"));
        for (int k = 0; k < kChannelCount; ++k) {
            QCOMPARE(probe.ValueText(k), QString(k == 2 ? "40.54" : "0.00"));
        }
        QCOMPARE(probe.EdacText(), QString("0"));
        QCOMPARE(LampLetters(probe.Lamps(1)) + LampLetters(probe.Lamps(2)), QString(16, 'S'));
        QCOMPARE(probe.HexLineText(), QString("02 64              [data frame channel #2]"));
        // The timestamp applies to the data record as it does to the status record before it.
        QCOMPARE(probe.TimestampText(), QString("2008-03-28 12:34:56 UTC"));
    }

    void timestampBoxShowsTwentyEightCharactersAfterThePrefix_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("shown");
        // The box shows at most 28 characters after the five-character "Time " prefix. The long
        // row is cut right after "and ", and text shorter than the prefix shows nothing. The
        // degree-sign row must come out as the single character °.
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
        // A data frame follows the timestamp so there is a record on which to show it.
        log.Timestamp(text.toStdString()).Data(1, 1);
        fixture_->Open(fixture_->Write(log));
        QCOMPARE(WindowProbe(fixture_->Window()).TimestampText(), shown);
    }

    void recordWithoutTimestampSaysSo()
    {
        // One data frame with no timestamp frame before it shows "no timestamp" rather than an
        // empty box.
        fixture_->Open(fixture_->Write(DataFrames(1, 4)));
        QCOMPARE(WindowProbe(fixture_->Window()).TimestampText(), QString("no timestamp"));
    }

    void sliderAtThreeOfTwelve()
    {
        fixture_->Open(fixture_->Write(DataFrames(12, 3)));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QCOMPARE(probe.SliderMaximum(), 12);
        probe.MoveSlider(3);
        QCOMPARE(probe.PositionText(), QString("#3 / 12"));
        QCOMPARE(probe.HexLineText(), QString("03 03              [data frame channel #3]"));
    }

    void sliderKeepsItsValueBetweenRuns()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        fixture_->Drop({fixture_->Write(DataFrames(12, 3), "twelve.kss")});
        probe.MoveSlider(5);
        // Dropping a three-record log while at record 5 clamps the slider to 3, the new last
        // record.
        fixture_->Drop({fixture_->Write(DataFrames(3, 3), "three.kss")});
        QCOMPARE(probe.SliderValue(), 3);
        QCOMPARE(probe.PositionText(), QString("#3 / 3"));
        QCOMPARE(probe.HexLineText(), QString("03 03              [data frame channel #3]"));
        // Dropping the twelve-record log again keeps record 3 instead of returning to 5 or to 1.
        fixture_->Drop({fixture_->Write(DataFrames(12, 3), "twelve.kss")});
        QCOMPARE(probe.SliderValue(), 3);
        QCOMPARE(probe.PositionText(), QString("#3 / 12"));
    }

    void runWithoutRecordsShowsAnEmptyView()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        fixture_->Drop({fixture_->Write(ShortPassLog(), "short.kss")});
        KissLog empty;
        // The timestamp alone makes no record, so this run is complete with zero records.
        empty.Raw("no frames here").Timestamp("Time 2008-03-28 12:34:56 UTC");
        fixture_->Drop({fixture_->Write(empty, "empty.kss")});
        QVERIFY(form.LastRunResult().IsComplete());
        QVERIFY(!probe.SliderEnabled());
        // With no records the slider is disabled and the position reads "#0 / 0".
        QCOMPARE(probe.PositionText(), QString("#0 / 0"));
        // Nothing here is a reading: blank values and EDAC, grey lamps.
        for (int k = 0; k < kChannelCount; ++k) {
            QCOMPARE(probe.ValueText(k), QString());
        }
        QCOMPARE(probe.EdacText(), QString());
        QCOMPARE(LampLetters(probe.Lamps(1)) + LampLetters(probe.Lamps(2)), QString(16, 'S'));
        QCOMPARE(probe.TimestampText(), QString());
        QCOMPARE(probe.HexLineText(), QString());
        QCOMPARE(probe.Chart()->PointCount(), 0);
        QCOMPARE(probe.Chart()->Note(), QString("no samples"));
        // Switching to option 4 must keep the chart's "no samples" note.
        probe.Option(4)->click();
        QCOMPARE(probe.Chart()->Note(), QString("no samples"));

        // Loading ShortPassLog again clears the note and fills EDAC, so nothing from the empty
        // state lingers.
        fixture_->Drop({fixture_->Write(ShortPassLog(), "short.kss")});
        QCOMPARE(probe.Chart()->Note(), QString());
        QCOMPARE(probe.EdacText(), QString("258"));
    }

    // "Hold Last Values": a record's boxes show the latest readings at or
    // before it, greyed with their record and age where they are older;
    // the choice is kept for the next start.
    void holdLastValuesShowsTheLatestReadings()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        KissLog log;
        // Records: 1 is channel 1's data, 2 the status frame, and 3 channel 2's data, 30 seconds
        // after the first timestamp.
        log.Timestamp("Time 2008-03-28 12:00:00 UTC").Data(1, 10).Status(7, 0x80, 0x01);
        log.Timestamp("Time 2008-03-28 12:00:30 UTC").Data(2, 20);
        fixture_->Open(fixture_->Write(log));
        probe.MoveSlider(3);
        QCOMPARE(probe.ValueText(1), QString("0.00"));  // the record's own values
        QCOMPARE(probe.EdacText(), QString("0"));

        probe.Action("MnuHoldLastValues")->trigger();
        // The expected text is formatted from record 1's stored channel 1 value with the locale's
        // decimal separator, so it matches the box on any locale.
        const QString channel1 = QString::fromStdString(
            FormatFixed2(fixture_->Store().Records[1].Value[1], LocaleDecimalSeparator()));
        QCOMPARE(probe.ValueText(1), channel1);
        QCOMPARE(probe.Value(1)->toolTip(),
                 QString("from record 1, 30.00 s earlier").replace('.', LocaleDecimalSeparator()));
        // The older reading is greyed, while channel 2, read in record 3 itself, keeps its normal
        // colour and gets no tooltip.
        QCOMPARE(probe.Value(1)->palette().color(QPalette::Text), QColor(0x80, 0x80, 0x80));
        QVERIFY(probe.Value(2)->palette().color(QPalette::Text) != QColor(0x80, 0x80, 0x80));
        QCOMPARE(probe.Value(2)->toolTip(), QString());
        QCOMPARE(probe.ValueText(0), QString());  // not seen yet
        // EDAC and lamps come from the latest status, record 2: Status(7, 0x80, 0x01) gives EDAC 7
        // and only the top lamp green.
        QCOMPARE(probe.EdacText(), QString("7"));
        QCOMPARE(LampLetters(probe.Lamps(1)), QString("GRRRRRRR"));

        // A second window built with Kept starts with the option already checked, so toggling it
        // wrote the choice to the store.
        WindowFixture next(UserSettings::Kept);
        QVERIFY(WindowProbe(next.Window()).Action("MnuHoldLastValues")->isChecked());
        // Turning the option off again brings back record 3's own value and clears the tooltip.
        probe.Action("MnuHoldLastValues")->trigger();
        QCOMPARE(probe.ValueText(1), QString("0.00"));
        QCOMPARE(probe.Value(1)->toolTip(), QString());
    }

    // The store holds the records before the long frame, so the view shows
    // them, never a mix of them and the log before.
    void abortedRunShowsTheRecordsBeforeTheLongFrame()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        fixture_->Drop({fixture_->Write(ShortPassLog(), "short.kss")});
        probe.MoveSlider(1);
        probe.Option(2)->click();
        KissLog aborted;
        // Three channel 2 records come before the long frame; option 2 was chosen while viewing
        // the previous log.
        aborted.Data(2, 7).Data(2, 8).Data(2, 9).LongFrame(513);
        fixture_->Drop({fixture_->Write(aborted, "aborted.kss")});
        // The address box reports the failure, yet the slider covers the three records read before
        // it and keeps its value of 1.
        QCOMPARE(probe.AddressText(), QString("no kiss file"));
        QCOMPARE(probe.SliderMaximum(), 3);
        QCOMPARE(probe.SliderValue(), 1);
        QCOMPARE(probe.PositionText(), QString("#1 / 3"));
        QCOMPARE(probe.EdacText(), QString("0"));
        QCOMPARE(probe.HexLineText(), QString("02 07              [data frame channel #2]"));
        QCOMPARE(LampLetters(probe.Lamps(1)), QString(8, 'S'));
        // Option 1 is checked again after this run, so option 2 is clicked anew before counting
        // its three chart points. No CSV is written for the aborted log.
        QVERIFY(probe.Option(1)->isChecked());
        probe.Option(2)->click();
        QCOMPARE(probe.Chart()->PointCount(), 3);
        QVERIFY(!QFile::exists(fixture_->Dir() + "/aborted.csv"));

        // Before any record, the long frame leaves an empty view.
        fixture_->Drop({fixture_->Write(KissLog().LongFrame(600), "noise.kss")});
        QCOMPARE(probe.PositionText(), QString("#0 / 0"));
        QVERIFY(!probe.SliderEnabled());
        QCOMPARE(probe.ValueText(2), QString());
        QCOMPARE(probe.HexLineText(), QString());
        QCOMPARE(probe.Chart()->PointCount(), 0);
    }

private:
    // Created in init and destroyed in cleanup.
    std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(RecordViewTest)
#include "record_view_test.moc"
