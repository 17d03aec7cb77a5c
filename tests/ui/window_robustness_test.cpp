// SPDX-License-Identifier: GPL-3.0-or-later
// The window under bad input and during long runs: binary files, a huge
// log, a second drop, closing the window and "Exit" while a run works.
// Events queued before a run are handled at its first event-processing
// pass, which is how these tests act "during" a run.
#include <QAction>
#include <QDragEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include "ui/chart/channel_chart.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// A zero-delay timer fires only when the event loop next runs. Queued just before a drop, the
// action therefore runs inside the run that the drop starts, not before it. The lambdas below
// capture locals by reference, which is sound because each Drop returns only after its run has
// ended.
void DuringTheRun(const std::function<void()>& action) { QTimer::singleShot(0, qApp, action); }

// The window after a run is as live as before it.
void VerifyIdleAndUsable(Form1& form)
{
    QVERIFY(!form.IsRunning());
    QVERIFY(WindowProbe(form).Action("MenuFileOpen")->isEnabled());
    // A run puts up an override cursor, as hugeLogKeepsTheWindowLive sees during one, so none may
    // be left once it has ended.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// One data frame per record, with channels taken in turn by k % kChannelCount. The raw value wraps
// at 8 bits, so k = 300 gives raw 44.
KissLog ManyRecords(int count)
{
    KissLog log;
    for (int k = 0; k < count; ++k) {
        log.Data(static_cast<std::uint8_t>(k % kChannelCount), static_cast<std::uint8_t>(k));
    }
    return log;
}

}  // namespace

class WindowRobustnessTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and cleanup after it, so every test gets a new
    // window with fresh settings and no window outlives its test.
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    // Four inputs that are not KISS logs; binaryFiles runs once per row.
    void binaryFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("image") << "image";
        QTest::newRow("executable") << "executable";
        QTest::newRow("directory") << "directory";
        QTest::newRow("empty") << "empty";
    }

    void binaryFiles()
    {
        QFETCH(QString, kind);
        QString path = fixture_->Dir() + "/input";
        if (kind == "image") {
            QImage image(64, 64, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // For x and y up to 63, x * 4, y * 4 and (x ^ y) * 4 all stay at or below 252,
                    // inside a colour byte.
                    image.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
                }
            }
            path += ".png";
            QVERIFY(image.save(path));
        } else if (kind == "executable") {
            // The test program's own binary stands in for an executable file.
            path = QCoreApplication::applicationFilePath();
        } else if (kind == "directory") {
            // The path now names a directory, not a file.
            QVERIFY(QDir(fixture_->Dir()).mkdir("input"));
        } else {
            // A KissLog with no frames writes an empty file.
            fixture_->Write(KissLog(), "input");
        }
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        // With WriteTLMFile unticked the run writes no .csv or .info beside its input;
        // tlmCheckMarkReadAgainAtTheEndOfARun shows the ticked case writing both.
        probe.Action("WriteTLMFile")->setChecked(false);
        // The result is ignored: the window may refuse this input or take it and fail, but either
        // way it must end idle.
        fixture_->Drop({path});
        VerifyIdleAndUsable(form);
        // A good log right after shows the bad input left nothing that spoils the next run. The
        // status address comes from ShortPassLog's status frame.
        fixture_->Drop({fixture_->Write(ShortPassLog())});
        QCOMPARE(probe.SliderMaximum(), 2);
        QCOMPARE(probe.AddressText(), QString("PACSAT -> MBLCTL"));
    }

    // 100 MB of telemetry: the window handles input during the run, and the
    // tables end full with "log truncated".
    void hugeLogKeepsTheWindowLive()
    {
        const std::string block = ManyRecords(7000).Bytes();
        const QString path = fixture_->Dir() + "/huge.kss";
        {
            // The inner scope closes the file, writing all of it out, before the window reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const qint64 target = 100'000'000;
            // Whole blocks are written until the size reaches the target, so the last block may
            // carry the file past 100,000,000 bytes.
            while (file.size() < target) {
                file.write(block.data(), static_cast<qint64>(block.size()));
            }
        }
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Action("WriteTLMFile")->setChecked(false);
        bool sawRun = false;
        // Runs at the run's first event pass. It records whether the window looked busy (running,
        // "Open" disabled, override cursor), then clicks channel 4's option and triggers
        // MnuStatistics to show input is handled mid-run.
        DuringTheRun([&] {
            sawRun = form.IsRunning() && !probe.Action("MenuFileOpen")->isEnabled() &&
                     QGuiApplication::overrideCursor() != nullptr;
            probe.Option(4)->click();
            probe.Action("MnuStatistics")->trigger();
        });
        fixture_->Drop({path});
        QVERIFY(sawRun);
        // The log holds more records than the tables take, so the run ends Truncated with the
        // slider at kTableCapacity.
        QCOMPARE(form.LastRunResult().Outcome, RunOutcome::Truncated);
        QCOMPARE(probe.AddressText(), QString("log truncated"));
        QCOMPARE(probe.SliderMaximum(), kTableCapacity);
        QVERIFY(probe.Option(1)->isChecked());
        VerifyIdleAndUsable(form);
    }

    void secondDropDuringARunIsRefused()
    {
        Form1& form = fixture_->Window();
        const QString first = fixture_->Write(ManyRecords(50), "first.kss");
        const QString second = fixture_->Write(ShortPassLog(), "second.kss");
        bool refused = false;
        // The second drop arrives while the first run is handling events; it must be refused, not
        // start a run inside the run.
        DuringTheRun([&] { refused = !fixture_->Drop({second}); });
        QVERIFY(fixture_->Drop({first}));
        QVERIFY(refused);
        // CurrentLog holds the path in the file system's 8-bit encoding, so the expected value is
        // encoded the same way.
        QCOMPARE(fixture_->Window().CurrentLog(), QFile::encodeName(first).toStdString());
        QCOMPARE(WindowProbe(form).SliderMaximum(), 50);
        // The refused log was never read, so no table was written for it.
        QVERIFY(!QFile::exists(fixture_->Dir() + "/second.csv"));
        VerifyIdleAndUsable(form);
    }

    void closingTheWindowDuringARunStopsItCleanly()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        const QString log = fixture_->Write(ManyRecords(50), "stopped.kss");
        // Closing mid-run must stop the run: outcome Stopped, the window hidden, the slider
        // disabled, no table written and no address shown.
        DuringTheRun([&] { form.close(); });
        fixture_->Drop({log});
        QCOMPARE(form.LastRunResult().Outcome, RunOutcome::Stopped);
        QVERIFY(!form.isVisible());
        QVERIFY(!probe.SliderEnabled());
        QVERIFY(!QFile::exists(fixture_->Dir() + "/stopped.csv"));
        QCOMPARE(probe.AddressText(), QString());
        VerifyIdleAndUsable(form);
    }

    void exitDuringARunStopsItAndEndsTheProgram()
    {
        Form1& form = fixture_->Window();
        const QString log = fixture_->Write(ManyRecords(50), "exited.kss");
        // "Exit" mid-run is held to the same end as closing the window: the run stops, the window
        // hides and no table is written.
        DuringTheRun([&] { WindowProbe(form).Action("MenuFileExit")->trigger(); });
        fixture_->Drop({log});
        QCOMPARE(form.LastRunResult().Outcome, RunOutcome::Stopped);
        QVERIFY(!form.isVisible());
        QVERIFY(!QFile::exists(fixture_->Dir() + "/exited.csv"));
        VerifyIdleAndUsable(form);
    }

    void tlmCheckMarkReadAgainAtTheEndOfARun()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Action("WriteTLMFile")->setChecked(false);
        // The option starts unticked and is ticked only during the run. Both files appearing
        // afterwards shows the window reads the option when the run ends, not when it starts.
        DuringTheRun([&] { probe.Action("WriteTLMFile")->trigger(); });
        fixture_->Drop({fixture_->Write(ManyRecords(20), "late.kss")});
        QVERIFY(form.LastRunResult().IsComplete());
        QVERIFY(QFile::exists(fixture_->Dir() + "/late.csv"));
        QVERIFY(QFile::exists(fixture_->Dir() + "/late.info"));
    }

private:
    // Held by pointer so init and cleanup can build and destroy one window per test function.
    std::unique_ptr<WindowFixture> fixture_;
};

// Creates the application and runs each private slot as a test, with init and cleanup around each.
QTEST_MAIN(WindowRobustnessTest)
#include "window_robustness_test.moc"
