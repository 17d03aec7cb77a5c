// SPDX-License-Identifier: GPL-3.0-or-later
// The window decodes by the spacecraft definition the operator chose: its
// names, units and lamp captions show at once, a lamp is green in its bit's
// good state, a new calibration decodes the shown log again, the choice is
// kept for the next start, and a file that cannot be used changes nothing
// and says why.
#include <QAction>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "model/telemetry_store.h"
#include "ui/common/file_names.h"
#include "ui/common/window_style.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

const QByteArray kRelabelling =
    "name: Test satellite\n"
    "channels:\n"
    "  - channel: 2\n"
    "    name: Hull Temp\n"
    "    unit: \"\xC2\xB0"
    "F\"\n"
    "status_bits:\n"
    "  - {byte: 2, bit: 1, label: CRC Error seen, good: clear}\n";

QColor Colour(QRgb rgb) { return QColor::fromRgb(rgb); }

}  // namespace

class DefinitionWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    // Names, units and lamps change at once, the values stay, and the
    // status bar's right names the definition in use.
    void aDefinitionRenamesTheShownRun()
    {
        KissLog log;
        log.Status(10, 0x00, 0x00).Data(2, 100);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        const auto* fact = probe.Find<QLabel>("DefinitionFact");
        QCOMPARE(fact->text(), QString("Definition: PACSAT boot loader housekeeping"));
        probe.MoveSlider(1);
        QCOMPARE(probe.LampColour(2, 6), Colour(kLampOffColour));
        const QString path = WriteText(fixture_->Dir() + "/test.yaml", kRelabelling);
        QVERIFY(form.UseDefinition(ToFileSystem(path), true));
        QCOMPARE(probe.ChannelName(2)->text(), QString("Hull Temp"));
        QCOMPARE(probe.LampCaption(2, 6)->text(), QString("CRC Error seen"));
        // A clear bit whose good state is clear lights green.
        QCOMPARE(probe.LampColour(2, 6), Colour(kLampOnColour));
        QCOMPARE(probe.LampColour(2, 5), Colour(kLampOffColour));
        QCOMPARE(fact->text(), QString("Definition: Test satellite"));
        QCOMPARE(fact->toolTip(), path);
        QCOMPARE(ChartAction(form, "MnuChartStatus2_6")->text(), QString("CRC Error seen"));
        QCOMPARE(ChartAction(form, "MnuChartChannel_2")->text(), QString("Hull Temp [°F]"));
        probe.MoveSlider(2);
        QCOMPARE(probe.ValueText(2), QString("40.54"));
        // The next start decodes by it too; "Built-in Definition" returns.
        const Form1 next(fixture_->Store());
        QCOMPARE(next.DefinitionPath(), ToFileSystem(path));
        probe.Action("MnuDefinitionBuiltIn")->trigger();
        QCOMPARE(probe.ChannelName(2)->text(), QString("Base Temp          "));
        QCOMPARE(probe.LampCaption(2, 6)->text(), QString("CRC Error"));
        QCOMPARE(fact->text(), QString("Definition: PACSAT boot loader housekeeping"));
    }

    // A new calibration decodes the shown log again; "Reload Definition"
    // takes the file's changes.
    void aNewCalibrationDecodesTheLogAgain()
    {
        KissLog log;
        log.Data(2, 100);
        fixture_->Open(fixture_->Write(log));
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QCOMPARE(probe.ValueText(2), QString("40.54"));
        const QString path = fixture_->Dir() + "/calibration.yaml";
        WriteText(path, "name: Drifted\nchannels:\n  - {channel: 2, poly: [0, 1]}\n");
        QVERIFY(form.UseDefinition(ToFileSystem(path), true));
        WaitForRunEnd(form);
        QCOMPARE(probe.ValueText(2), QString("100.00"));
        QCOMPARE(fixture_->Store().SampleTable[2][1], 100.0);
        WriteText(path, "name: Drifted\nchannels:\n  - {channel: 2, poly: [1, 2]}\n");
        probe.Action("MnuReloadDefinition")->trigger();
        WaitForRunEnd(form);
        QCOMPARE(probe.ValueText(2), QString("201.00"));
    }

    // A file that cannot be used leaves the definition as it was and says
    // where it is wrong.
    void aFaultyFileChangesNothingAndSaysWhy()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        const QString path = WriteText(fixture_->Dir() + "/typo.yaml", "name: Typo\nchanels: []\n");
        QVERIFY(!form.UseDefinition(ToFileSystem(path), true));
        QVERIFY2(probe.StatusText().startsWith(path + ":2:1: "), qPrintable(probe.StatusText()));
        QCOMPARE(probe.Find<QLabel>("DefinitionFact")->text(),
                 QString("Definition: PACSAT boot loader housekeeping"));
        QCOMPARE(form.DefinitionPath(), std::string());
        QCOMPARE(Form1(fixture_->Store()).DefinitionPath(), std::string());
    }

    // Beside each value box a small square shows the shown value's limit
    // state; a value the record did not carry has no mark, a held one is
    // marked by its own value.
    void valuesAreMarkedByTheirLimitState()
    {
        const QString path = WriteText(fixture_->Dir() + "/limits.yaml",
                                       "name: Limits\n"
                                       "channels:\n"
                                       "  - {channel: 2, poly: [0, 1], limits: {red_high: 200}}\n"
                                       "  - {channel: 4, limits: {yellow_high: 100}}\n"
                                       "edac:\n"
                                       "  limits: {yellow_high: 1000}\n");
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QVERIFY(form.UseDefinition(ToFileSystem(path), true));
        KissLog log;
        log.Data(2, 210).Data(4, 10).Status(1500, 0, 0);
        fixture_->Open(fixture_->Write(log));
        const auto mark = [&probe](const QString& name) { return probe.Find<QFrame>(name); };
        const auto colour = [](const QFrame* frame) {
            return frame->palette().color(QPalette::Window);
        };
        probe.MoveSlider(1);
        QVERIFY(mark("LimitMark_2")->isVisible());
        QCOMPARE(mark("LimitMark_2")->toolTip(), QString("above the red limit"));
        QCOMPARE(colour(mark("LimitMark_2")), QColor(0xE0, 0x00, 0x00));
        QVERIFY(!mark("LimitMark_4")->isVisible());
        QVERIFY(!mark("LimitMark_1")->isVisible());
        QVERIFY(!mark("EdacLimitMark")->isVisible());
        // The mark stands left of the box, clear of its highlight.
        QVERIFY(mark("LimitMark_2")->geometry().right() < probe.Value(2)->geometry().left());
        probe.MoveSlider(2);
        QVERIFY(!mark("LimitMark_2")->isVisible());
        QCOMPARE(mark("LimitMark_4")->toolTip(), QString("within limits"));
        probe.MoveSlider(3);
        QCOMPARE(mark("EdacLimitMark")->toolTip(), QString("above the yellow limit"));
        QVERIFY(!mark("LimitMark_4")->isVisible());
        probe.Action("MnuHoldLastValues")->setChecked(true);
        QVERIFY(mark("LimitMark_2")->isVisible());
        QVERIFY(mark("LimitMark_4")->isVisible());
        QVERIFY(!mark("LimitMark_1")->isVisible());
    }

private:
    std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(DefinitionWindowTest)
#include "definition_window_test.moc"
