// SPDX-License-Identifier: GPL-3.0-or-later
// The Statistics and About windows: modeless, one of each, built when first
// shown and discarded on close.
#include <QAction>
#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include "ui/dialogs/info_window.h"
#include "ui/dialogs/statistics_window.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Builds the Statistics box text a test expects: the decoded record count, the status frame count,
// one "Data Ch #k :n" line for each channel taken from samples, then the time frame count. An
// empty brace list gives seven zeros. For example, (2, 1, {0, 0, 1, 0, 0, 0, 0}, 1) yields "2
// Telemetry Frames decoded", "Status Frames:1", "Data Ch #2 :1" and "Time Frames :1".
QString StatisticsText(int records, int status, const std::array<int, 7>& samples, int times)
{
    QString text = QString("Statistics\n\n%1 Telemetry Frames decoded\n\nStatus Frames:%2\n\n")
                       .arg(records)
                       .arg(status);
    for (int k = 0; k < kChannelCount; ++k) {
        text += QString("Data Ch #%1 :%2\n").arg(k).arg(samples[static_cast<std::size_t>(k)]);
    }
    return text + QString("\nTime Frames :%1").arg(times);
}

QColor ColourAt(QTextEdit* box, int position)
{
    QTextCursor cursor(box->document());
    // QTextCursor::charFormat reports the format of the character just before the cursor, so
    // stepping one past position reads the colour of the character at position itself.
    cursor.setPosition(position + 1);
    return cursor.charFormat().foreground().color();
}

// Windows released with deferred deletion are only destroyed when DeferredDelete events are
// delivered. Sending them here lets a test see a QPointer go null or Form1's accessor return
// nullptr without returning to the event loop.
void DiscardClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

class SecondaryWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a new main window, so a Statistics or About window left by one test never
    // reaches the next; cleanup destroys it again.
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    void addTextAppendsColouredPiecesAtTheCaret()
    {
        QTextEdit box;
        // The carriage return does not appear in the text. "ab\r\n" plus "c" reads "ab\nc", four
        // characters, so the caret ends at 4 with nothing selected.
        AddText(&box, "ab\r\n", Qt::red);
        AddText(&box, "c", Qt::blue);
        QCOMPARE(box.toPlainText(), QString("ab\nc"));
        QCOMPARE(box.textCursor().position(), 4);
        QVERIFY(!box.textCursor().hasSelection());
        // Position 0 is 'a' from the first red piece, and position 3 is 'c' from the blue one.
        QCOMPARE(ColourAt(&box, 0), QColor(Qt::red));
        QCOMPARE(ColourAt(&box, 3), QColor(Qt::blue));
    }

    void statisticsBeforeAnyRunAreZero()
    {
        Form1& form = fixture_->Window();
        WindowProbe(form).Action("MnuStatistics")->trigger();
        StatisticsWindow* statistics = form.Statistics();
        QVERIFY(statistics != nullptr);
        QVERIFY(statistics->isVisible());
        QVERIFY(!statistics->isModal());
        QCOMPARE(statistics->windowTitle(), QString("Statistics"));
        // With no run behind it, every count is zero.
        QCOMPARE(statistics->RichTextBox1->toPlainText(), StatisticsText(0, 0, {}, 0));
        // Position 0 lies in the "Statistics" heading and is blue. Position 12 is the first digit
        // of the count line, after ten letters and two newlines, and is black.
        QCOMPARE(ColourAt(statistics->RichTextBox1, 0), QColor(0, 0, 0xFF));
        QCOMPARE(ColourAt(statistics->RichTextBox1, 12), QColor(Qt::black));
        QVERIFY(QFontInfo(statistics->RichTextBox1->font()).fixedPitch());
    }

    void statisticsAfterAShortPass()
    {
        Form1& form = fixture_->Window();
        fixture_->Open(fixture_->Write(ShortPassLog()));
        WindowProbe(form).Action("MnuStatistics")->trigger();
        // The short pass gives two records: one status frame, one sample on channel 2 and one time
        // frame.
        QCOMPARE(form.Statistics()->RichTextBox1->toPlainText(),
                 StatisticsText(2, 1, {0, 0, 1, 0, 0, 0, 0}, 1));
    }

    // A run that read nothing leaves the log before it in view: Statistics
    // names that log and counts it.
    void statisticsNameTheLogInView()
    {
        Form1& form = fixture_->Window();
        fixture_->Open(fixture_->Write(ShortPassLog(), "short.kss"));
        // The missing log reads nothing, so the short pass stays in view. Both the title and the
        // counts still describe it.
        fixture_->Open(fixture_->Dir() + "/missing.kss");
        WindowProbe(form).Action("MnuStatistics")->trigger();
        QCOMPARE(form.Statistics()->windowTitle(), QString("Statistics: short.kss"));
        QCOMPARE(form.Statistics()->RichTextBox1->toPlainText(),
                 StatisticsText(2, 1, {0, 0, 1, 0, 0, 0, 0}, 1));
    }

    void secondCommandOnlyBringsTheWindowForward()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Action("MnuStatistics")->trigger();
        StatisticsWindow* first = form.Statistics();
        fixture_->Open(fixture_->Write(ShortPassLog()));
        probe.Action("MnuStatistics")->trigger();
        // A second command brings back the same window and does not recompose it. Its text keeps
        // the zero counts from before the pass was decoded, and only one Statistics window exists
        // at top level.
        QCOMPARE(form.Statistics(), first);
        QCOMPARE(first->RichTextBox1->toPlainText(), StatisticsText(0, 0, {}, 0));
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget* w) { return qobject_cast<StatisticsWindow*>(w); }),
                 1);
    }

    void closingDiscardsTheWindowAndTheNextCommandComposesAnew()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Action("MnuStatistics")->trigger();
        QPointer<StatisticsWindow> first = form.Statistics();
        first->close();
        fixture_->Open(fixture_->Write(ShortPassLog()));
        probe.Action("MnuStatistics")->trigger();
        // The closed window is destroyed only once deferred deletions run. The new window is
        // composed after the pass, so it shows the pass's counts.
        DiscardClosedWindows();
        QVERIFY(first == nullptr);
        QCOMPARE(form.Statistics()->RichTextBox1->toPlainText(),
                 StatisticsText(2, 1, {0, 0, 1, 0, 0, 0, 0}, 1));
    }

    void aboutShowsProductAndVersionOnce()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Action("MnuAbout")->trigger();
        InfoWindow* info = form.Info();
        QVERIFY(info != nullptr);
        QCOMPARE(info->windowTitle(), QString("Info"));
        QCOMPARE(info->Label2->text(), QString("Version 1.3    (Mar 28, 2008)"));
        QCOMPARE(info->findChild<QLabel*>("Label1")->text(), QString("Corvane"));
        QCOMPARE(info->findChild<QLabel*>("Label8")->text(), QString("QX7ZB"));
        const QLabel* licence = info->findChild<QLabel*>("Licence");
        QCOMPARE(licence->text(), QString("Free software under the GNU GPL, version 3 or later"));
        // The licence label must lie inside the window and be at least as wide as its text needs,
        // so none of the text is clipped.
        QVERIFY(info->rect().contains(licence->geometry()));
        QVERIFY(licence->width() >= licence->sizeHint().width());
        probe.Action("MnuAbout")->trigger();
        QCOMPARE(form.Info(), info);
        info->close();
        DiscardClosedWindows();
        // After closing and deferred deletion, Form1 hands out no About window until the next
        // command builds one.
        QVERIFY(form.Info() == nullptr);
    }

    void escapeClosesStatisticsAndAbout()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        for (const char* command : {"MnuStatistics", "MnuAbout"}) {
            probe.Action(command)->trigger();
            QWidget* window = command == QString("MnuAbout")
                                  ? static_cast<QWidget*>(form.Info())
                                  : static_cast<QWidget*>(form.Statistics());
            window->activateWindow();
            // The key click goes to the active window. Waiting here makes Escape reach the window
            // under test and not the main window.
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window, Qt::Key_Escape);
            QVERIFY(!window->isVisible());
        }
    }

    void aboutPictureIsDrawn()
    {
        WindowProbe(fixture_->Window()).Action("MnuAbout")->trigger();
        QWidget* picture = fixture_->Window().Info()->findChild<QWidget*>("Image1");
        QVERIFY(picture != nullptr);
        const QImage image = picture->grab().toImage();
        QSet<QRgb> colours;
        // Sampling every fourth pixel both ways is enough to tell a drawn picture from a blank or
        // single-colour area. More than ten distinct colours passes.
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) {
                colours.insert(image.pixel(x, y));
            }
        }
        QVERIFY(colours.size() > 10);
    }

private:
    // Owned here and recreated in init for each test.
    std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(SecondaryWindowsTest)
#include "secondary_windows_test.moc"
