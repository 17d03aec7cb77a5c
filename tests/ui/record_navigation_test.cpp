// SPDX-License-Identifier: GPL-3.0-or-later
// Moving through many records: keys on the focused slider, the mouse wheel
// over the record view, and "Go to Record...".
#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QtTest>

#include "ui/chart/channel_chart.h"
#include "ui/record/go_to_record_dialog.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Qt reports one notch of a standard wheel as an angle delta of 120, in eighths of a degree.
constexpr int kWheelNotch = 120;

// Frame k goes to channel k % kChannelCount with raw value k truncated to a byte. Records are
// numbered from 1, so record k+1 holds frame k.
KissLog DataFrames(int count)
{
    KissLog log;
    for (int k = 0; k < count; ++k) {
        log.Data(static_cast<std::uint8_t>(k % kChannelCount), static_cast<std::uint8_t>(k));
    }
    return log;
}

// The wheel reaches a widget through its window, as from the mouse.
void Wheel(QWidget* target, QPoint at, int angle)
{
    // The position is mapped into window coordinates and the event is sent to the window handle,
    // so Qt picks the receiving widget by position. Only a vertical angle is set, with no pixel
    // delta.
    QWidget* window = target->window();
    const QPoint inWindow = target->mapTo(window, at);
    QWheelEvent event(inWindow, window->mapToGlobal(inWindow), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->windowHandle(), &event);
}

}  // namespace

class RecordNavigationTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixture_ = std::make_unique<WindowFixture>();
        WindowProbe(fixture_->Window()).Action("WriteTLMFile")->setChecked(false);
    }
    void cleanup() { fixture_.reset(); }

    void keysOnTheSlider_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // Page steps here match a tenth of the record count rounded down: 192 records give 19.
        // Moves clamp at both ends, so 190 plus a page stops at 192, and Left at record 1 stays at
        // 1.
        QTest::newRow("right") << 5 << int(Qt::Key_Right) << 6;
        QTest::newRow("left") << 5 << int(Qt::Key_Left) << 4;
        QTest::newRow("left at the first") << 1 << int(Qt::Key_Left) << 1;
        QTest::newRow("page down") << 5 << int(Qt::Key_PageDown) << 5 + 19;
        QTest::newRow("page up") << 100 << int(Qt::Key_PageUp) << 100 - 19;
        QTest::newRow("page down near the end") << 190 << int(Qt::Key_PageDown) << 192;
        QTest::newRow("home") << 50 << int(Qt::Key_Home) << 1;
        QTest::newRow("end") << 50 << int(Qt::Key_End) << 192;
    }

    void keysOnTheSlider()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        fixture_->Open(fixture_->Write(DataFrames(192)));
        // StrongFocus lets the slider take keyboard focus, so the key clicks below reach it.
        QCOMPARE(probe.Slider()->focusPolicy(), Qt::StrongFocus);
        probe.MoveSlider(start);
        QTest::keyClick(probe.Slider(), static_cast<Qt::Key>(key));
        QCOMPARE(probe.SliderValue(), expected);
        // The position text "#current / total" must follow the slider after every key.
        QCOMPARE(probe.PositionText(), QString("#%1 / 192").arg(expected));
    }

    void fullTablesAreReachedRecordByRecord()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        // A log filling the table shows the slider reaches every record one at a time; the
        // expected texts give kTableCapacity as 32767.
        fixture_->Open(fixture_->Write(DataFrames(kTableCapacity), "full.kss"));
        QCOMPARE(probe.SliderMaximum(), kTableCapacity);
        // From 12345, one page is 3276, a tenth of 32767 rounded down.
        form.GoToRecord(12345);
        QCOMPARE(probe.PositionText(), QString("#12345 / 32767"));
        QTest::keyClick(probe.Slider(), Qt::Key_PageDown);
        QCOMPARE(probe.SliderValue(), 12345 + 3276);
        QTest::keyClick(probe.Slider(), Qt::Key_End);
        QCOMPARE(probe.PositionText(), QString("#32767 / 32767"));
        // Record 32766 is the data frame k = 32765: channel 32765 % 7, raw 32765 & 0xFF.
        QTest::keyClick(probe.Slider(), Qt::Key_Left);
        QCOMPARE(probe.HexLineText(), QString("05 FD              [data frame channel #5]"));
    }

    void wheelOverTheRecordViewStepsOneRecordANotch()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        fixture_->Open(fixture_->Write(DataFrames(50)));
        probe.MoveSlider(10);
        // A notch toward the user, a negative angle, steps one record forward, and a positive one
        // steps back, over any part of the record view. 10 goes to 11, two notches reach 13, one
        // back gives 12, then 13 again.
        Wheel(probe.Value(3), probe.Value(3)->rect().center(), -kWheelNotch);
        QCOMPARE(probe.SliderValue(), 11);
        Wheel(probe.Frame(3), QPoint(10, 10), -2 * kWheelNotch);
        QCOMPARE(probe.SliderValue(), 13);
        Wheel(probe.HexLine(), probe.HexLine()->rect().center(), kWheelNotch);
        QCOMPARE(probe.SliderValue(), 12);
        Wheel(probe.Slider(), probe.Slider()->rect().center(), -kWheelNotch);
        QCOMPARE(probe.SliderValue(), 13);
        // Half notches add up.
        Wheel(probe.Edac(), probe.Edac()->rect().center(), -kWheelNotch / 2);
        QCOMPARE(probe.SliderValue(), 13);
        Wheel(probe.Edac(), probe.Edac()->rect().center(), -kWheelNotch / 2);
        QCOMPARE(probe.SliderValue(), 14);
        // Over the chart the wheel does not step records: the slider stays at 14.
        Wheel(probe.Chart(), probe.Chart()->rect().center(), -kWheelNotch);
        QCOMPARE(probe.SliderValue(), 14);
    }

    void wheelBeforeAnyRunDoesNothing()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        // Before any log, the slider sits at its initial value of 1, and the wheel neither moves
        // it nor fills the position text.
        Wheel(probe.Value(3), probe.Value(3)->rect().center(), -kWheelNotch);
        QCOMPARE(probe.SliderValue(), 1);
        QCOMPARE(probe.PositionText(), QString());
    }

    void goToRecordTakesANumber()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        // Go to Record stays disabled until a run has records, and its shortcut is Ctrl+G.
        QVERIFY(!probe.Action("MnuGoToRecord")->isEnabled());
        QCOMPARE(probe.Action("MnuGoToRecord")->shortcut(), QKeySequence("Ctrl+G"));
        // 32767 / 100 is 327 frames in integer division, so the spin box tops out at 327 and
        // starts at 1.
        fixture_->Open(fixture_->Write(DataFrames(32767 / 100)));
        QVERIFY(probe.Action("MnuGoToRecord")->isEnabled());
        // The window must be active for the Ctrl+G click to fire the shortcut. The dialog it opens
        // is then found by its object name.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_G, Qt::ControlModifier);
        auto* dialog = form.findChild<GoToRecordDialog*>("GoToRecord");
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->RecordNumber()->maximum(), 327);
        QCOMPARE(dialog->RecordNumber()->value(), 1);
        dialog->RecordNumber()->setValue(300);
        // Pressing OK moves the slider to the chosen 300.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(probe.SliderValue(), 300);
        QCOMPARE(probe.PositionText(), QString("#300 / 327"));
    }

    void cancelledGoToRecordStays()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        fixture_->Open(fixture_->Write(DataFrames(20)));
        probe.MoveSlider(4);
        probe.Action("MnuGoToRecord")->trigger();
        auto* dialog = form.findChild<GoToRecordDialog*>("GoToRecord");
        dialog->RecordNumber()->setValue(17);
        // Cancel discards the 17 entered, leaving the slider at 4.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(probe.SliderValue(), 4);
    }

    void runWithoutRecordsDisablesGoToRecord()
    {
        Form1& form = fixture_->Window();
        fixture_->Open(fixture_->Write(DataFrames(20)));
        // A log holding only a timestamp gives a run with no records, and that disables the action
        // even though the previous run had twenty records.
        fixture_->Open(fixture_->Write(KissLog().Timestamp("Time x"), "empty.kss"));
        QVERIFY(!WindowProbe(form).Action("MnuGoToRecord")->isEnabled());
    }

private:
    // Created in init and destroyed in cleanup.
    std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(RecordNavigationTest)
#include "record_navigation_test.moc"
