// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar: a hint before the first run, then a one-line summary of
// each run with its real counts, and the progress of a long run. A log that
// is not KISS leaves the records of the log before it in view, and the
// file-name box stays on that log.
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include "ui/chart/channel_chart.h"
#include "ui/common/elided_label.h"
#include "ui/window/status_line.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// The seconds a run took, in either decimal separator.
const QString kSeconds = R"(, \d+[.,]\d\d s)";

QString RealLog(const QString& name) { return QString(CORVANE_REAL_LOGS) + "/" + name; }

void VerifySummary(const QString& shown, const QString& counts)
{
    const QRegularExpression expected("^" + QRegularExpression::escape(counts) + kSeconds + "$");
    QVERIFY2(expected.match(shown).hasMatch(), qPrintable(shown));
}

}  // namespace

class StatusBarTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    // The first start in a folder has no call sign yet: the hint says where
    // it goes.
    void hintBeforeTheFirstRun()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QCOMPARE(probe.CallSign()->text(), QString());
        QCOMPARE(probe.CallSign()->placeholderText(), QString("your call sign"));
        QCOMPARE(probe.StatusText(),
                 QString("Open a KISS log (File / Open) or drop one on the chart; your call "
                         "sign (bottom left) goes into every TLM row"));
        // The next start in the folder finds the call sign the first wrote.
        const Form1 next(fixture_->Store());
        QCOMPARE(WindowProbe(next).CallSign()->text(), QString("QX7ZB"));
        QCOMPARE(WindowProbe(next).StatusText(),
                 QString("Open a KISS log (File / Open) or drop one on the chart"));
        QVERIFY(probe.StatusLine()->isVisible());
        // The bar lies below the client area the controls are placed in.
        QVERIFY(probe.StatusLine()->mapTo(&form, QPoint()).y() >=
                form.centralWidget()->geometry().bottom());
    }

    void summaryOfTheExampleLog()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Action("WriteTLMFile")->setChecked(false);
        fixture_->Open(CORVANE_EXAMPLE_LOG);
        VerifySummary(probe.StatusText(),
                      "example.kss: 240 frames, 192 records (24 status, 168 data), 24 timestamps");
    }

    void summaryOfRealLogsWithoutTelemetry_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("counts");
        QTest::newRow("pacsat") << "fs3-pacsat-2018-03-25.kss"
                                << "fs3-pacsat-2018-03-25.kss: 4261 frames, none from PACSAT to "
                                   "MBLCTL, no data frames";
        QTest::newRow("timestamped") << "csim-2018-12-11-timestamped.kss"
                                     << "csim-2018-12-11-timestamped.kss: 1422 frames, none from "
                                        "PACSAT to MBLCTL, no data frames, 711 timestamps";
    }

    void summaryOfRealLogsWithoutTelemetry()
    {
        QFETCH(QString, log);
        QFETCH(QString, counts);
        if (!QFile::exists(RealLog(log))) {
            QSKIP("real logs not present");
        }
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Action("WriteTLMFile")->setChecked(false);
        fixture_->Drop({RealLog(log)});
        VerifySummary(probe.StatusText(), counts);
    }

    void singularCounts()
    {
        KissLog log;
        log.Timestamp("Time 2008-03-28 12:34:56 UTC");
        fixture_->Open(fixture_->Write(log.Status(1, 2, 3), "one.kss"));
        VerifySummary(WindowProbe(fixture_->Window()).StatusText(),
                      "one.kss: 2 frames, 1 record (1 status, 0 data), 1 timestamp");
    }

    // Nothing before its first long frame: the view is empty, under the
    // name of the log it shows.
    void notAKissLogShowsAnEmptyView()
    {
        const QString notKiss = RealLog("csim-satnogs-concatenated-not-kiss.kss");
        if (!QFile::exists(notKiss)) {
            QSKIP("real logs not present");
        }
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Action("WriteTLMFile")->setChecked(false);
        const QString shortPass = fixture_->Write(ShortPassLog(), "short.kss");
        fixture_->Open(shortPass);
        fixture_->Open(notKiss);
        QCOMPARE(probe.AddressText(), QString("no kiss file"));
        QCOMPARE(probe.LogName()->text(), notKiss);
        QCOMPARE(probe.StatusText(),
                 QString("csim-satnogs-concatenated-not-kiss.kss is not a KISS log"));
        QCOMPARE(probe.PositionText(), QString("#0 / 0"));
    }

    void aLongFrameSaysWhereTheRunStoppedAndWhatIsShown()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        KissLog aborted;
        aborted.Data(1, 1).Data(2, 2).LongFrame(600);
        const QString path = fixture_->Write(aborted, "aborted.kss");
        fixture_->Open(path);
        QCOMPARE(probe.StatusText(), QString("aborted.kss: stopped at byte %1: a frame longer "
                                             "than 512 positions; showing the 2 records before it")
                                         .arg(form.LastRunResult().Counts.Bytes));
        QVERIFY(form.LastRunResult().Counts.Bytes > 10);
        QCOMPARE(probe.LogName()->text(), path);
    }

    // At the window's default size a long message keeps its start (the
    // reason) and its end in view; the whole of it is the tool tip.
    void aLongMessageLosesItsMiddleAndKeepsItsReason()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QDir folder(fixture_->Dir());
        const QString deep =
            "a-folder-with-a-name-long-enough-to-fill-the-status-bar/"
            "and-another-one-below-it-just-as-long-as-the-first/"
            "and-a-third-one-to-make-sure-of-it";
        QVERIFY(folder.mkpath(deep + "/pass.info"));
        const QString log = KissLog(ShortPassLog()).WriteTo(folder.filePath(deep), "pass.kss");
        fixture_->Open(log);
        const auto* line = probe.Find<ElidedLabel>("StatusLine");
        const QString whole =
            "cannot write " + folder.filePath(deep) + "/pass.info: Is a directory";
        QCOMPARE(line->text(), whole);
        QCOMPARE(line->toolTip(), whole);
        const QString shown = line->ShownText();
        QVERIFY2(shown.startsWith("cannot write ") && shown.endsWith("Is a directory") &&
                     shown.contains(QChar(0x2026)),
                 qPrintable(shown));
        QVERIFY(line->fontMetrics().horizontalAdvance(shown) <= line->contentsRect().width());
    }

    void missingLogKeepsTheNameOfTheLogInView()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        const QString shortPass = fixture_->Write(ShortPassLog(), "short.kss");
        fixture_->Open(shortPass);
        fixture_->Open(fixture_->Dir() + "/missing.kss");
        QCOMPARE(probe.LogName()->text(), shortPass);
        QCOMPARE(probe.StatusText(),
                 QString("cannot open missing.kss: No such file or directory; the view still "
                         "shows short.kss"));
    }

    void truncatedAndUnwritableRunsSaySo()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QVERIFY(QDir(fixture_->Dir()).mkdir("pass.info"));
        fixture_->Open(fixture_->Write(ShortPassLog()));
        // Nothing was read: the reason leads, not counts of a log never read.
        QCOMPARE(probe.StatusText(),
                 "cannot write " + fixture_->Dir() + "/pass.info: Is a directory");
        KissLog overflowing;
        for (int k = 0; k <= kTableCapacity; ++k) {
            overflowing.Data(0, 1);
        }
        probe.Action("WriteTLMFile")->setChecked(false);
        fixture_->Open(fixture_->Write(overflowing, "full.kss"));
        QVERIFY2(probe.StatusText().endsWith("; log truncated, the tables are full"),
                 qPrintable(probe.StatusText()));
    }

    // The progress is shown when the run lets the window handle events.
    void longRunShowsItsProgressInPercent()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Action("WriteTLMFile")->setChecked(false);
        KissLog log;
        for (int k = 0; k < 20000; ++k) {
            log.Data(static_cast<std::uint8_t>(k % kChannelCount), 1);
        }
        QStringList seen;
        QTimer::singleShot(0, qApp, [&] { seen.append(probe.StatusText()); });
        fixture_->Drop({fixture_->Write(log, "long.kss")});
        QCOMPARE(seen.size(), 1);
        QVERIFY2(QRegularExpression(R"(^Decoding long\.kss: \d{1,2} %$)").match(seen[0]).hasMatch(),
                 qPrintable(seen[0]));
        QVERIFY(probe.StatusText().startsWith("long.kss: 20000 frames"));
    }

    // A start refused while a run goes on is said at once; the run's
    // summary takes its place.
    void aRefusedStartIsSaidAndTheSummaryFollows()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        probe.Action("WriteTLMFile")->setChecked(false);
        KissLog log;
        for (int k = 0; k < 20000; ++k) {
            log.Data(static_cast<std::uint8_t>(k % kChannelCount), 1);
        }
        const QString other = fixture_->Write(ShortPassLog(), "other.kss");
        QString said;
        QTimer::singleShot(0, qApp, [&] {
            form.OpenLog(other);
            said = probe.StatusText();
        });
        fixture_->Drop({fixture_->Write(log, "long.kss")});
        QCOMPARE(said, QString("Open waits: a log is being decoded"));
        QVERIFY(probe.StatusText().startsWith("long.kss: 20000 frames"));
    }

    // A notice stands over fresher figures of the message for its while,
    // then the latest figures return; a new message ends it at once.
    void aNoticeStandsOverRefreshesButNotOverNews()
    {
        QMainWindow window;
        StatusLine line(*window.statusBar(), &window);
        const auto* shown = window.findChild<ElidedLabel*>("StatusLine");
        line.Say("session: connected | 10 frames");
        line.SayBriefly("Open waits", 100);
        line.Refresh("session: connected | 11 frames");
        QCOMPARE(shown->text(), QString("Open waits"));
        QTRY_COMPARE(shown->text(), QString("session: connected | 11 frames"));
        line.SayBriefly("Open waits", 60'000);
        line.Say("session: closed");
        QCOMPARE(shown->text(), QString("session: closed"));
    }

    // Standing facts sit on the right of the message area, which takes the
    // bar's stretching room, and no message hides them.
    void standingFactsKeepTheirPlaceOnTheRight()
    {
        QMainWindow window;
        StatusLine line(*window.statusBar(), &window);
        auto* fact = new QLabel("a standing fact");
        line.AddFact(fact);
        window.resize(800, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto* message = window.findChild<ElidedLabel*>("StatusLine");
        line.Say(QString(300, 'x'));
        QVERIFY(fact->isVisible());
        const int messageRight = message->mapTo(&window, QPoint(message->width(), 0)).x();
        QVERIFY(fact->mapTo(&window, QPoint()).x() >= messageRight);
        QVERIFY(message->width() > window.width() / 2);
    }

private:
    std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(StatusBarTest)
#include "status_bar_test.moc"
