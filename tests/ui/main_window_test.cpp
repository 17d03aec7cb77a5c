// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its look, its commands, the call-sign box and how a run's
// outcome reaches the user.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QtTest>
#include <cmath>

#include "ui/chart/channel_chart.h"
#include "ui/common/shape.h"
#include "ui/common/twips.h"
#include "ui/dialogs/statistics_window.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Strips every '&' mnemonic marker, so "&File" compares as "File".
QString Caption(const QString& text) { return QString(text).remove('&'); }

// Collects the captions of a menu's actions with their markers stripped. Separators are skipped so
// that only named items take part in the order checks.
QStringList Captions(const QList<QAction*>& actions)
{
    QStringList captions;
    for (const QAction* action : actions) {
        if (!action->isSeparator()) {
            captions.append(Caption(action->text()));
        }
    }
    return captions;
}

// `shown` holds only items of `order`, in that order, and all of `required`.
void VerifyInOrder(const QStringList& shown, const QStringList& order, const QStringList& required)
{
    QStringList expected;
    for (const QString& item : order) {
        if (shown.contains(item)) {
            expected.append(item);
        }
    }
    QCOMPARE(shown, expected);
    for (const QString& item : required) {
        QVERIFY2(shown.contains(item), qPrintable(item));
    }
}

// Returns the Edac of the element at index RecordCount itself. The cast is needed because
// RecordCount is a signed 16-bit count.
int LastEdac(const TelemetryStore& store)
{
    return store.Records[static_cast<std::size_t>(store.RecordCount)].Edac;
}

// The contrast of two colours as accessibility guidelines measure it: from
// 1 (the same) to 21 (black on white); 3 is enough for a control's parts.
double ContrastRatio(const QColor& a, const QColor& b)
{
    // Each sRGB channel in 0..1 is made linear, then weighted, with green counting most. Worked
    // numbers: black gives luminance 0 and white gives 1, so the ratio is (1 + 0.05) / (0 + 0.05)
    // = 21. Two equal colours give 1.
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Putting the brighter luminance on top keeps the ratio at 1 or more, whatever the argument
    // order.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// QtTest runs each private slot as a test; a slot ending in _data feeds rows to the slot of the
// same name.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before every test function and every data row, and cleanup after it. Each
    // test therefore starts from a fresh window and settings directory.
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    void windowIsTitledAndOpensAtItsDefaultSize()
    {
        Form1& form = fixture_->Window();
        QCOMPARE(form.windowTitle(), QString("Corvane"));
        // The central widget and the panel named "Area" both measure 11415 x 7725 twips at the
        // start, converted to pixels by TwipSize.
        QCOMPARE(form.centralWidget()->size(), TwipSize(11415, 7725));
        QCOMPARE(WindowProbe(form).Find<QWidget>("Area")->size(), TwipSize(11415, 7725));
        // The minimum size must be under half the default size and the maximum above it. The
        // window can then both shrink and grow, as the resize tests need.
        QVERIFY(form.minimumWidth() < form.width() / 2);
        QVERIFY(form.minimumHeight() < form.height() / 2);
        QVERIFY(form.maximumWidth() > form.width());
        QVERIFY(form.maximumHeight() > form.height());
    }

    // Below its default size the window scrolls the panel, which keeps its
    // default layout: no box is cut or squeezed, and every part can be
    // scrolled into view.
    void aSmallerWindowScrollsThePanel()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        // Geometries are taken before the resize so that the test can show the panel's layout does
        // not change.
        const QRect hexLine = probe.HexLine()->geometry();
        const QRect position = probe.Position()->geometry();
        const QSize full = form.size();
        form.resize(full / 2);
        // QTRY_COMPARE waits for the window system to apply the resize before the scroll bars are
        // checked.
        QTRY_COMPARE(form.size(), full / 2);
        auto* scroll = probe.Find<QScrollArea>("AreaScroll");
        // The panel keeps its default size at half the window, so the scroll area shows bars
        // instead of squeezing it.
        QCOMPARE(probe.Find<QWidget>("Area")->size(), TwipSize(11415, 7725));
        QCOMPARE(probe.HexLine()->geometry(), hexLine);
        QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        // Scrolling fully right should bring the position box, the right-most box of the top row,
        // into the viewport. That box sits on the top row, so the vertical bar can stay at zero.
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        const QRect seen = scroll->viewport()->rect();
        // mapTo gives the box's place after scrolling. Together with its unchanged size, it must
        // lie wholly inside the visible viewport.
        QVERIFY(seen.contains(
            QRect(probe.Position()->mapTo(scroll->viewport(), QPoint()), position.size())));
        // Back at the default size, both bars must hide again.
        form.resize(full);
        QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
    }

    // Extra width goes to the chart and is shared by the address and
    // hex-line boxes and the record slider; extra height goes to the chart.
    // The rest stays.
    void extraRoomGoesToTheChartAndTheWideBoxes()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        const QRect timestamp = probe.Timestamp()->geometry();
        const QRect address = probe.Address()->geometry();
        const QRect hexLine = probe.HexLine()->geometry();
        const QRect slider = probe.Slider()->geometry();
        const QRect position = probe.Position()->geometry();
        const QRect telemetry = probe.Frame(2)->geometry();
        const QRect status2 = probe.Frame(4)->geometry();
        const QRect chartFrame = probe.Frame(1)->geometry();
        const QRect chart = probe.Chart()->geometry();
        const QRect callSign = probe.CallSign()->geometry();
        const QRect logName = probe.LogName()->geometry();
        // An odd dx shows where the leftover pixel of the shared width goes. Of 301 px, the
        // address box widens by 100. The hex-line box moves 100 and widens by 101, so its right
        // edge moves 201. The slider's left edge moves 201 and its right edge 301, so it widens by
        // 100. The position box moves the full 301.
        constexpr int dx = 301;
        constexpr int dy = 200;
        form.resize(form.size() + QSize(dx, dy));
        QCOMPARE(form.centralWidget()->size(), TwipSize(11415, 7725) + QSize(dx, dy));
        QCOMPARE(probe.Timestamp()->geometry(), timestamp);
        QCOMPARE(probe.Address()->geometry(), address.adjusted(0, 0, 100, 0));
        QCOMPARE(probe.HexLine()->geometry(), hexLine.adjusted(100, 0, 201, 0));
        QCOMPARE(probe.Slider()->geometry(), slider.adjusted(201, 0, dx, 0));
        QCOMPARE(probe.Position()->geometry(), position.translated(dx, 0));
        QCOMPARE(probe.Frame(2)->geometry(), telemetry);
        QCOMPARE(probe.Frame(4)->geometry(), status2);
        QCOMPARE(probe.Frame(1)->geometry(), chartFrame.adjusted(0, 0, dx, dy));
        QCOMPARE(probe.Chart()->geometry(), chart.adjusted(0, 0, dx, dy));
        // Extra height pushes the bottom row down: the call sign only moves, while the log name
        // both moves and takes all of the extra width.
        QCOMPARE(probe.CallSign()->geometry(), callSign.translated(0, dy));
        QCOMPARE(probe.LogName()->geometry(), logName.adjusted(0, dy, dx, dy));
        QCOMPARE(probe.Rule(2)->width(), TwipsToPixels(11400) + dx);

        // Shrinking back must restore the first geometries exactly, so rounding in the split of
        // width must not drift.
        form.resize(form.size() - QSize(dx, dy));
        QCOMPARE(probe.Address()->geometry(), address);
        QCOMPARE(probe.Chart()->geometry(), chart);
    }

    // On a full table the slider's thumb stays big enough to take with the
    // mouse, at the default size, and stands out from its track.
    void theSlidersThumbCanBeTakenAndSeen()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QScrollBar* slider = probe.Slider();
        // A range as large as the table makes the thumb as small as the style allows.
        slider->setRange(1, kTableCapacity);
        slider->setEnabled(true);
        slider->setValue(kTableCapacity / 2);
        // The style option is filled by hand to mirror the slider's state at its middle value, so
        // that subControlRect returns the thumb and groove rectangles the slider itself would
        // paint.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.minimum = 1;
        option.maximum = kTableCapacity;
        option.pageStep = slider->pageStep();
        option.sliderPosition = slider->value();
        option.sliderValue = slider->value();
        const QRect thumb = slider->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                            QStyle::SC_ScrollBarSlider, slider);
        // 16 px is the least thumb width the test accepts as something to take hold of.
        QVERIFY2(thumb.width() >= 16, qPrintable(QString::number(thumb.width())));
        const QRect track = slider->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                            QStyle::SC_ScrollBarGroove, slider);
        const QImage picture = slider->grab().toImage();
        const QColor onThumb = picture.pixelColor(thumb.center());
        // At the middle value there is track to the left of the thumb. The track sample is taken
        // halfway between the groove's left edge and the thumb's left edge, on the thumb's centre
        // row.
        const QColor onTrack =
            picture.pixelColor(QPoint((track.left() + thumb.left()) / 2, thumb.center().y()));
        // A ratio of 3 is the bar set in ContrastRatio's comment for parts of a control.
        QVERIFY2(ContrastRatio(onThumb, onTrack) >= 3.0,
                 qPrintable(onThumb.name() + " on " + onTrack.name()));
    }

    void controlsSitAtTheirTwips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        // The top row keeps its order; its boxes are as wide as their
        // longest texts, taken from the hex-line box and the gaps.
        QTest::newRow("timestamp") << "Text3_0" << QRect(120, 120, 2715, 285);
        // The top row is laid out with 75-twip gaps. The timestamp box ends at 120 + 2715 = 2835,
        // so the address starts at 2910. The address ends at 5175, so the hex line starts at 5250.
        // The hex line ends at 8670, so the slider starts at 8745. The slider ends at 9720, so the
        // position box starts at 9795. The position box ends at 11295, leaving 120 twips to the
        // 11415-twip edge.
        QTest::newRow("address") << "Text3_3" << QRect(2910, 120, 2265, 285);
        QTest::newRow("hex line") << "Text6" << QRect(5250, 120, 3420, 285);
        QTest::newRow("slider") << "HScroll1" << QRect(8745, 120, 975, 255);
        QTest::newRow("position") << "Text2" << QRect(9795, 120, 1500, 285);
        QTest::newRow("telemetry") << "Frame2" << QRect(120, 600, 3975, 2535);
        QTest::newRow("status 1") << "Frame3" << QRect(4320, 600, 3375, 2535);
        QTest::newRow("status 2") << "Frame4" << QRect(7920, 600, 3375, 2535);
        QTest::newRow("chart frame") << "Frame1" << QRect(120, 3240, 11175, 3975);
        // Geometry is relative to the parent widget, so the chart row is given inside its chart
        // frame. The option, label and value rows are likewise given inside their frames.
        QTest::newRow("chart") << "MSChart1" << QRect(120, 240, 10935, 3615);
        QTest::newRow("call sign caption") << "CallSignCaption" << QRect(120, 7320, 795, 285);
        // The call-sign box starts where its caption ends (120 + 795 = 915). The log name starts
        // 60 twips after the call-sign box ends at 2220.
        QTest::newRow("call sign") << "Text7" << QRect(915, 7320, 1305, 285);
        QTest::newRow("log name") << "Text4" << QRect(2280, 7320, 9015, 285);
        QTest::newRow("last option") << "Option1_6" << QRect(240, 1800, 255, 255);
        QTest::newRow("first name") << "Label1_0" << QRect(480, 360, 1935, 255);
        QTest::newRow("value 3") << "Text1_3" << QRect(2520, 1080, 735, 285);
        QTest::newRow("unit 6") << "Label2_6" << QRect(3360, 1800, 375, 255);
        QTest::newRow("EDAC label") << "Label5" << QRect(240, 2160, 1095, 255);
        QTest::newRow("EDAC") << "Text5" << QRect(2520, 2160, 735, 285);
        QTest::newRow("status 1 caption 7") << "Label3_7" << QRect(960, 2040, 1935, 255);
        QTest::newRow("status 2 caption 0") << "Label4_0" << QRect(1080, 360, 1815, 255);
    }

    void controlsSitAtTheirTwips()
    {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        // findChild searches all descendants by object name, so controls inside the frames are
        // found as well.
        const QWidget* control = fixture_->Window().findChild<QWidget*>(name);
        QVERIFY2(control != nullptr, qPrintable(name));
        QCOMPARE(control->geometry(),
                 TwipRect(twips.left(), twips.top(), twips.width(), twips.height()));
    }

    void lampsAreCentredBesideTheirCaptionsAndBlackAtStart()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        // Status caption rows are 255 twips high and start at 360 + 240 k, so row 2 starts at 840.
        // A 135-twip lamp is centred by dropping it (255 - 135) / 2 = 60 twips. The two frames
        // place their lamps at x 120 and 240 respectively.
        QCOMPARE(probe.Lamp(1, 2)->geometry(), TwipRect(120, 840 + 60, 375, 135));
        QCOMPARE(probe.Lamp(2, 2)->geometry(), TwipRect(240, 840 + 60, 375, 135));
        for (int k = 0; k < kStatusLampCount; ++k) {
            QCOMPARE(probe.LampColour(1, k), QColor(Qt::black));
            QCOMPARE(probe.LampColour(2, k), QColor(Qt::black));
        }
        QCOMPARE(probe.LampCaption(1, 0)->text(), QString("Time Out"));
        QCOMPARE(probe.LampCaption(2, 7)->text(), QString("TLM in progress"));
    }

    void captionsFontsAndColours()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        // Channel names are padded with spaces to one width. The summary line checked in
        // shortPassFromOpenToFiles carries the same padding before its colon.
        QCOMPARE(probe.ChannelName(2)->text(), QString("Base Temp          "));
        QCOMPARE(probe.Unit(2)->text(), QString("°C"));
        QCOMPARE(probe.EdacCaption()->text(), QString("EDAC:"));
        QCOMPARE(probe.Frame(2)->title(), QString("Telemetry"));
        QVERIFY(probe.Frame(2)->font().bold());
        QVERIFY(!probe.ChannelName(0)->font().bold());
        QCOMPARE(probe.Frame(1)->font().pointSizeF(), 9.75);
        QVERIFY(probe.Frame(1)->font().bold());
        // A call sign is bold; the empty box's placeholder is not.
        probe.CallSign()->setText("QX7ZB");
        QVERIFY(probe.CallSign()->font().bold());
        // The timestamp and address boxes, both read-only outputs, draw their text in the blue
        // 0x0000C0.
        QCOMPARE(probe.Timestamp()->palette().color(QPalette::Text), QColor(0x00, 0x00, 0xC0));
        QCOMPARE(probe.Address()->palette().color(QPalette::Text), QColor(0x00, 0x00, 0xC0));
        QVERIFY(probe.Timestamp()->isReadOnly());
        QVERIFY(!probe.CallSign()->isReadOnly());
        // The chart's tip is the value read out, and nothing while none is.
        QCOMPARE(probe.Chart()->toolTip(), QString());
    }

    // Every menu item the window has stands in its place in the one order
    // of all items; the window's own items are all there.
    void menusInOrderWithTlmChecked()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        // The Chart menu and Open Recent may be absent; every other listed item must be there, in
        // this order.
        VerifyInOrder(Captions(form.menuBar()->actions()),
                      {"File", "Settings", "View", "Chart", "Info"},
                      {"File", "Settings", "View", "Info"});
        VerifyInOrder(
            Captions(probe.Menu("MnuFile")->actions()),
            {"Open", "Open Recent", "Connect...", "Disconnect", "Archive...", "Export Frames...",
             "Exit"},
            {"Open", "Connect...", "Disconnect", "Archive...", "Export Frames...", "Exit"});
        VerifyInOrder(Captions(probe.Menu("MnuSettings")->actions()),
                      {"Write TLM File", "Resynchronise on Every FEND", "Spacecraft Definition...",
                       "Built-in Definition", "Reload Definition", "Alarms...", "Share Frames...",
                       "Keep Passes in Archive"},
                      {"Write TLM File", "Resynchronise on Every FEND", "Spacecraft Definition...",
                       "Built-in Definition", "Reload Definition", "Alarms...", "Share Frames...",
                       "Keep Passes in Archive"});
        VerifyInOrder(Captions(probe.Menu("MnuInfo")->actions()),
                      {"Statistics", "Frames", "Limit Events", "Go to Record...", "About"},
                      {"Statistics", "Frames", "Limit Events", "Go to Record...", "About"});
        // Write TLM File starts checked, and each trigger flips IsTlmChecked.
        QVERIFY(probe.Action("WriteTLMFile")->isCheckable());
        QVERIFY(probe.Action("WriteTLMFile")->isChecked());
        probe.Action("WriteTLMFile")->trigger();
        QVERIFY(!form.IsTlmChecked());
        probe.Action("WriteTLMFile")->trigger();
        QVERIFY(form.IsTlmChecked());
    }

    // A stray FEND between frames makes the pairing skip the frame after
    // it; the run says so, and with "Resynchronise on Every FEND" (kept in
    // the settings store) the same log gives every record.
    void resyncChoiceIsKeptAndDecodesWhatThePairingSkipped()
    {
        // The raw 0xC0 byte is a FEND placed between the frames of status records 1 and 2.
        const QString log =
            fixture_->Write(KissLog().Status(1, 1, 2).Raw("\xC0").Status(2, 1, 2).Status(3, 1, 2));
        {
            Form1& form = fixture_->Window();
            const WindowProbe probe(form);
            QVERIFY(!form.IsResyncChecked());
            fixture_->Open(log);
            // The empty frames the pairing makes read the first frame's
            // bytes again.
            QCOMPARE(LastEdac(fixture_->Store()), 1);
            // The statistics text must end with a line, after a blank line, that counts the
            // skipped bytes and names the resync option.
            probe.Action("MnuStatistics")->trigger();
            QVERIFY(form.Statistics()->RichTextBox1->toPlainText().contains(
                QRegularExpression("\\n\\n\\d+ bytes between frames were skipped; --resync "
                                   "decodes them$")));
            probe.Action("ResyncEveryFend")->trigger();
            // With resynchronising on, the same log is opened again and now yields all three
            // records, the last with EDAC 3.
            fixture_->Open(log);
            QCOMPARE(fixture_->Store().RecordCount, 3);
            QCOMPARE(LastEdac(fixture_->Store()), 3);
            // The statistics window is closed and opened again so that its text comes from the new
            // run.
            form.Statistics()->close();
            probe.Action("MnuStatistics")->trigger();
            QVERIFY(!form.Statistics()->RichTextBox1->toPlainText().contains("skipped"));
        }
        // The braces end the form and probe references before the fixture that owns them is
        // replaced. The new fixture keeps the settings store, so the resync choice must read back
        // as checked.
        fixture_ = std::make_unique<WindowFixture>(UserSettings::Kept);
        QVERIFY(fixture_->Window().IsResyncChecked());
    }

    void sliderDisabledUntilTheFirstRun()
    {
        const QScrollBar* slider = WindowProbe(fixture_->Window()).Slider();
        QVERIFY(!slider->isEnabled());
        // Before any run the slider is disabled with range start 1 and value 1.
        QCOMPARE(slider->minimum(), 1);
        QCOMPARE(slider->value(), 1);
    }

    void shortPassFromOpenToFiles()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        const QString log = fixture_->Write(ShortPassLog(), "short.kss");
        fixture_->Open(log);
        // A complete run enables the slider over its two records. It fills the address and
        // log-name boxes, selects the first channel option and titles the chart frame after that
        // channel.
        QVERIFY(form.LastRunResult().IsComplete());
        QVERIFY(probe.SliderEnabled());
        QCOMPARE(probe.SliderMaximum(), 2);
        QCOMPARE(probe.AddressText(), QString("PACSAT -> MBLCTL"));
        QCOMPARE(probe.LogName()->text(), log);
        QVERIFY(probe.Option(1)->isChecked());
        QCOMPARE(probe.Frame(1)->title(), QString("Battery Charge Reg [mA]"));
        QCOMPARE(probe.Chart()->PointCount(), 0);
        // No override cursor may be left behind once the run is over.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        // The CSV and summary files are written beside the log under the log's base name.
        QVERIFY(QFile::exists(fixture_->Dir() + "/short.csv"));
        const QByteArray summary = ReadFile(fixture_->Dir() + "/short.info");
        // The summary is in Windows-1252, where the degree sign is byte 0xB0. The literal is split
        // because "\xB0C" would read C as a further hex digit.
        QVERIFY2(summary.contains("Base Temp          : 40.54 \xB0"
                                  "C"),
                 summary.constData());
    }

    void tlmUncheckedBeforeARunWritesNoFile()
    {
        Form1& form = fixture_->Window();
        // One trigger turns the default-checked TLM option off before the run.
        WindowProbe(form).Action("WriteTLMFile")->trigger();
        fixture_->Open(fixture_->Write(ShortPassLog(), "short.kss"));
        QVERIFY(form.LastRunResult().IsComplete());
        // With TLM off, the log is the only file of that base name in the directory.
        QCOMPARE(QDir(fixture_->Dir()).entryList({"short.*"}, QDir::Files),
                 QStringList({"short.kss"}));
    }

    void cancelledDialogEmptiesNameAndFirstValuesAndStartsNoRun()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        fixture_->Open(fixture_->Write(ShortPassLog()));
        QCOMPARE(probe.ValueText(2), QString("0.00"));
        // An empty path stands for a cancelled open dialog. It clears the log name and the first
        // four channel values, while channels 4 and up keep "0.00".
        fixture_->Open(QString());
        QCOMPARE(probe.LogName()->text(), QString());
        for (int k = 0; k <= 3; ++k) {
            QCOMPARE(probe.ValueText(k), QString());
        }
        for (int k = 4; k < kChannelCount; ++k) {
            QCOMPARE(probe.ValueText(k), QString("0.00"));
        }
        QCOMPARE(fixture_->Window().CurrentLog(), std::string());
        // The store and the slider keep the earlier run's two records, so the cancelled open
        // starts no run.
        QCOMPARE(fixture_->Store().RecordCount, std::int16_t{2});
        QCOMPARE(probe.SliderMaximum(), 2);
    }

    void dropOfTwoFilesDecodesTheFirstAndKeepsTheName()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        // The second file has twelve data frames, so decoding it would give a slider maximum other
        // than 2.
        KissLog twelve;
        for (int k = 0; k < 12; ++k) {
            twelve.Data(3, 10);
        }
        const QString first = fixture_->Write(ShortPassLog(), "first.kss");
        const QString second = fixture_->Write(twelve, "second.kss");
        probe.LogName()->setText("shown before");
        fixture_->Drop({first, second});
        // CurrentLog holds the path in the local 8-bit file-name encoding, hence encodeName.
        QCOMPARE(fixture_->Window().CurrentLog(), QFile::encodeName(first).toStdString());
        QCOMPARE(probe.SliderMaximum(), 2);
        // Dropping files leaves the log-name box as it was.
        QCOMPARE(probe.LogName()->text(), QString("shown before"));
        QVERIFY(!QFile::exists(fixture_->Dir() + "/second.csv"));
    }

    void dropOfTextThatIsNoFileDoesNothing()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        // DropText returns false when the text names no file. The slider, current log and address
        // box then stay as at start.
        QVERIFY(!fixture_->DropText("PACSAT"));
        QVERIFY(!probe.SliderEnabled());
        QCOMPARE(fixture_->Window().CurrentLog(), std::string());
        QCOMPARE(probe.AddressText(), QString());
    }

    void runFailuresAreShownInTheAddressBox_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("infoIsDirectory");
        QTest::addColumn<QString>("expected");
        // An empty byte array means no log is written, so opening pass.kss fails.
        QTest::newRow("missing log") << QByteArray() << false << "cannot open log";
        const std::string shortPass = ShortPassLog().Bytes();
        // A directory named pass.info blocks the summary file. The "<dir>" placeholder is replaced
        // at run time because the fixture's directory is known only then.
        QTest::newRow("summary cannot be written")
            << QByteArray::fromStdString(shortPass) << true << "cannot write <dir>/pass.info";
        KissLog tooLong;
        tooLong.Data(1, 1).LongFrame(600);
        QTest::newRow("frame too long")
            << QByteArray::fromStdString(tooLong.Bytes()) << false << "no kiss file";
        KissLog overflowing;
        // The loop runs kTableCapacity + 1 times, one data frame more than the table holds.
        for (int k = 0; k <= kTableCapacity; ++k) {
            overflowing.Data(0, 1);
        }
        QTest::newRow("too many records")
            << QByteArray::fromStdString(overflowing.Bytes()) << false << "log truncated";
    }

    void runFailuresAreShownInTheAddressBox()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, infoIsDirectory);
        QFETCH(QString, expected);
        const QString path = fixture_->Dir() + "/pass.kss";
        if (!bytes.isEmpty()) {
            fixture_->Write(KissLog().Raw(bytes.toStdString()));
        }
        if (infoIsDirectory) {
            QVERIFY(QDir(fixture_->Dir()).mkdir("pass.info"));
        }
        fixture_->Open(path);
        QCOMPARE(WindowProbe(fixture_->Window()).AddressText(),
                 expected.replace("<dir>", fixture_->Dir()));
        // After any failure the busy cursor is gone and File > Open is enabled again.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(WindowProbe(fixture_->Window()).Action("MenuFileOpen")->isEnabled());
    }

    void addressBoxShowsWhatTheRunSays()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        fixture_->Open(fixture_->Write(ShortPassLog()));
        QCOMPARE(probe.AddressText(), QString("PACSAT -> MBLCTL"));
        // LogOpened clears both the address text and its tool tip.
        form.LogOpened();
        QCOMPARE(probe.AddressText(), QString());
        QCOMPARE(probe.Address()->toolTip(), QString());
    }

    void firstStartCreatesTheDefaultSettingsWithAnEmptyBox()
    {
        QCOMPARE(WindowProbe(fixture_->Window()).CallSign()->text(), QString());
        // The settings file is checked separately from the box: the file holds one CRLF-terminated
        // line while the box starts empty.
        QCOMPARE(ReadFile(fixture_->Dir() + "/corvane.ini"), QByteArray("QX7ZB\r\n"));
    }

    void typingACallSignRewritesTheSettingsFile()
    {
        Form1& form = fixture_->Window();
        // keyClicks types one key at a time. After the last key the file holds the whole call
        // sign, and CallSign returns it.
        QTest::keyClicks(WindowProbe(form).CallSign(), "DL1AB");
        QCOMPARE(ReadFile(fixture_->Dir() + "/corvane.ini"), QByteArray("DL1AB\r\n"));
        QCOMPARE(form.CallSign(), std::string("DL1AB"));

        TelemetryStore store;
        // A second window on its own store reads the call sign back from the same settings file.
        Form1 restarted(store);
        QCOMPARE(WindowProbe(restarted).CallSign()->text(), QString("DL1AB"));
    }

    void callSignIsKeptInWindows1252()
    {
        Form1& form = fixture_->Window();
        WindowProbe(form).CallSign()->setText("ÄB°");
        // In Windows-1252, Ä is 0xC4 and ° is 0xB0. The literal is split because B is a hex digit
        // and would join the escape.
        QCOMPARE(form.CallSign(), std::string("\xC4"
                                              "B\xB0"));
        QCOMPARE(ReadFile(fixture_->Dir() + "/corvane.ini"), QByteArray("\xC4"
                                                                        "B\xB0\r\n"));
    }

    void settingsThatCannotBeWrittenAreReported()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QVERIFY(QFile::remove(fixture_->Dir() + "/corvane.ini"));
        // A directory in place of corvane.ini makes the rewrite on the next keystroke fail.
        QVERIFY(QDir(fixture_->Dir()).mkdir("corvane.ini"));
        QTest::keyClicks(probe.CallSign(), "X");
        // The write error is shown in the address box, and the window stays open.
        QCOMPARE(probe.AddressText(), "cannot write " + fixture_->Dir() + "/corvane.ini");
        QVERIFY(form.isVisible());
    }

    void exitEndsTheProgramAtOnce()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Action("MnuStatistics")->trigger();
        QPointer<StatisticsWindow> statistics = form.Statistics();
        // The zero-delay timer fires only once exec has started the event loop. Exit must then end
        // that loop with code 0.
        QTimer::singleShot(0, probe.Action("MenuFileExit"), &QAction::trigger);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!form.isVisible());
        // QPointer becomes null if the statistics window is deleted; otherwise the window must at
        // least be hidden.
        QVERIFY(statistics == nullptr || !statistics->isVisible());
    }

    void programEndsWhenItsLastWindowCloses()
    {
        Form1& form = fixture_->Window();
        WindowProbe(form).Action("MnuStatistics")->trigger();
        QPointer<StatisticsWindow> statistics = form.Statistics();
        bool runningAfterMainClosed = false;
        // The main window closes at once. Ten milliseconds later the statistics window is still
        // open, so the event loop must still be running to set the flag.
        QTimer::singleShot(0, &form, &QWidget::close);
        // With statistics as the timer's context, the functor is skipped if that window has been
        // deleted.
        QTimer::singleShot(10, statistics, [&] {
            runningAfterMainClosed = true;
            // Closing the last window must end exec with 0.
            statistics->close();
        });
        QTimer failsafe;
        failsafe.setSingleShot(true);
        // The failsafe ends the loop with 1 after five seconds, so a program that keeps running
        // fails the test instead of hanging it.
        connect(&failsafe, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        failsafe.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(runningAfterMainClosed);
    }

private:
    // Owned by the test object; recreated in init and released in cleanup, or replaced within a
    // test.
    std::unique_ptr<WindowFixture> fixture_;
};

// QTEST_MAIN creates the application object and runs every test slot. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
