// SPDX-License-Identifier: GPL-3.0-or-later
// The start of the window program: its command line, help and version
// without a display, `corvane LOG` decoding the log at start, and the window
// coming back where it was left.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QtTest>

#include "ui/common/start_options.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

using Action = StartOptions::Action;

// Bounds each wait on a started program: starting, finishing, and polling for its output files.
constexpr int kProcessTimeoutMs = 60000;
constexpr int kPollMs = 50;
// Pixels added to the window's width and to its position, so a kept placement differs from the one
// a window opens with.
constexpr int kWider = 20;

// The program started with no window system to reach: a display it would
// need makes it fail.
QProcessEnvironment WithoutDisplay()
{
    // DISPLAY and WAYLAND_DISPLAY are removed while the xcb platform is forced, so any attempt to
    // start the toolkit fails. The settings homes point at SettingsHome and CORVANE_ARCHIVE is
    // dropped, so the program reads neither the user's settings nor an archive named in the
    // environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("XDG_CONFIG_HOME", SettingsHome());
    environment.insert("XDG_DATA_HOME", SettingsHome() + "/data");
    environment.insert("XDG_STATE_HOME", SettingsHome() + "/state");
    environment.remove("CORVANE_ARCHIVE");
    return environment;
}

// Same settings redirection as WithoutDisplay, but on the offscreen platform, so the window itself
// can start without a screen.
QProcessEnvironment Offscreen()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", SettingsHome());
    environment.insert("XDG_DATA_HOME", SettingsHome() + "/data");
    environment.insert("XDG_STATE_HOME", SettingsHome() + "/state");
    environment.remove("CORVANE_ARCHIVE");
    return environment;
}

struct Finished {
    // Stays -1 when the program does not finish within the timeout or ends abnormally; otherwise
    // it holds the exit code.
    int Status = -1;
    QString Out;
    QString Err;
};

Finished RunCorvane(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(CORVANE_EXE, arguments);
    Finished finished;
    // The exit code is only taken on a normal exit, so a crash or a timeout leaves Status at -1.
    if (program.waitForFinished(kProcessTimeoutMs) &&
        program.exitStatus() == QProcess::NormalExit) {
        finished.Status = program.exitCode();
    }
    // Both streams are read even after a timeout, so a failing check can still show what was
    // printed.
    finished.Out = QString::fromUtf8(program.readAllStandardOutput());
    finished.Err = QString::fromUtf8(program.readAllStandardError());
    return finished;
}

}  // namespace

// Lets Action be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Action)

class StartTest : public QObject {
    Q_OBJECT

private slots:
    void parsesTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("log");
        // Each row gives the words after the program name, the expected action and the expected
        // log. For example, --help beats --version in either order, toolkit options are skipped,
        // and words after "--" or a lone "-" are logs. A second log, a log beside --connect, or an
        // option that lacks its file is a usage error.
        QTest::newRow("nothing") << QStringList() << Action::OpenWindow << "";
        QTest::newRow("a log") << QStringList{"pass.kss"} << Action::OpenWindow << "pass.kss";
        QTest::newRow("help") << QStringList{"--help"} << Action::PrintHelp << "";
        QTest::newRow("short help") << QStringList{"-h"} << Action::PrintHelp << "";
        QTest::newRow("version") << QStringList{"--version"} << Action::PrintVersion << "";
        QTest::newRow("help wins") << QStringList{"--version", "--help"} << Action::PrintHelp << "";
        QTest::newRow("beside toolkit options")
            << QStringList{"-platform", "offscreen", "--version"} << Action::PrintVersion << "";
        QTest::newRow("log after --")
            << QStringList{"--", "--help"} << Action::OpenWindow << "--help";
        QTest::newRow("a dash is a log") << QStringList{"-"} << Action::OpenWindow << "-";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << Action::UsageError << "";
        QTest::newRow("two logs") << QStringList{"a.kss", "b.kss"} << Action::UsageError << "";
        QTest::newRow("live session")
            << QStringList{"--connect",   "serial:/dev/ttyS0", "--init", "KISS ON\\r",
                           "--kiss-exit", "--record-dir",      "passes"}
            << Action::OpenWindow << "";
        QTest::newRow("value missing") << QStringList{"--connect"} << Action::OpenWindow << "";
        QTest::newRow("log beside --connect")
            << QStringList{"--connect", "tcp:127.0.0.1:8001", "a.kss"} << Action::UsageError << "";
        QTest::newRow("a definition and a log")
            << QStringList{"--definition", "sat.yaml", "a.kss"} << Action::OpenWindow << "a.kss";
        QTest::newRow("a definition without its file")
            << QStringList{"--definition"} << Action::UsageError << "";
        QTest::newRow("an archive and a log")
            << QStringList{"--archive=/tmp/a.sqlite", "a.kss"} << Action::OpenWindow << "a.kss";
        QTest::newRow("an archive without its file")
            << QStringList{"--archive="} << Action::UsageError << "";
        QTest::newRow("an alarm program")
            << QStringList{"--on-limit", "alarm.sh"} << Action::OpenWindow << "";
        QTest::newRow("an alarm program missing")
            << QStringList{"--on-limit"} << Action::UsageError << "";
    }

    void parsesTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QString, log);
        std::vector<std::string> words;
        for (const QString& argument : arguments) {
            words.push_back(argument.toStdString());
        }
        const StartOptions options = ParseStartOptions(words);
        QCOMPARE(options.What, action);
        QCOMPARE(QString::fromStdString(options.Log), log);
        // An error text is expected exactly for usage errors.
        QCOMPARE(options.Error.empty(), action != Action::UsageError);
        // Definition is checked only when --definition is the first word and has a value.
        // Otherwise it must stay empty, as in the row where the file is missing.
        const bool definitionGiven = arguments.size() > 1 && arguments[0] == "--definition";
        QCOMPARE(options.Definition, definitionGiven ? arguments[1].toStdString() : std::string());
        // The archive path follows "--archive=", ten characters, hence mid(10). It is expected
        // only when the line opens the window, so the empty "--archive=" row, a usage error,
        // expects no archive.
        const bool archiveGiven = !arguments.isEmpty() && arguments[0].startsWith("--archive=") &&
                                  action == Action::OpenWindow;
        QCOMPARE(options.Archive,
                 archiveGiven ? arguments[0].mid(10).toStdString() : std::string());
        // OnLimit follows the same rule as Definition: only a first-word --on-limit with a value
        // sets it.
        const bool onLimitGiven = arguments.size() > 1 && arguments[0] == "--on-limit";
        QCOMPARE(options.OnLimit, onLimitGiven ? arguments[1].toStdString() : std::string());
    }

    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("printed");
        // Only the first line is compared through startsWith, so more text may follow it.
        QTest::newRow("help") << "--help"
                              << "usage: corvane [LOG]\n";
        QTest::newRow("version") << "--version"
                                 << "corvane 1.3\n";
    }

    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, printed);
        // Status 0 and an empty error stream without any display show that help and version are
        // printed before the toolkit needs a window system.
        const Finished finished = RunCorvane({option}, WithoutDisplay());
        QCOMPARE(finished.Status, 0);
        QVERIFY2(finished.Out.startsWith(printed), qPrintable(finished.Out));
        QCOMPARE(finished.Err, QString());
    }

    // Also without a display: the line is checked before the toolkit starts.
    void aUsageErrorEndsWithStatusTwo()
    {
        // Both environments must give the same usage status and messages, so the result cannot
        // depend on whether a display could be reached.
        for (const QProcessEnvironment& environment : {Offscreen(), WithoutDisplay()}) {
            const Finished finished = RunCorvane({"--bogus"}, environment);
            QCOMPARE(finished.Status, kStartUsageStatus);
            QVERIFY(finished.Err.contains("corvane: unknown option --bogus"));
            QVERIFY(finished.Err.contains("usage: corvane [LOG]"));
        }
    }

    void theToolkitsOptionsAreLeftToIt_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("rest");
        // Rows cover toolkit options with the value apart ("-platform offscreen"), with the value
        // joined ("-style=fusion"), and written with two dashes. Everything from "--" onward is
        // kept, including "--" itself. The program's own options and unknown ones are left for
        // ParseStartOptions to judge.
        QTest::newRow("value apart")
            << QStringList{"-platform", "offscreen", "a.kss"} << QStringList{"a.kss"};
        QTest::newRow("value joined")
            << QStringList{"-style=fusion", "a.kss"} << QStringList{"a.kss"};
        QTest::newRow("two dashes") << QStringList{"--reverse", "--qwindowtitle", "T", "--resync"}
                                    << QStringList{"--resync"};
        QTest::newRow("after --") << QStringList{"--", "-platform", "x"}
                                  << QStringList{"--", "-platform", "x"};
        QTest::newRow("ours and unknown") << QStringList{"--connect", "tcp:h:1", "--bogus"}
                                          << QStringList{"--connect", "tcp:h:1", "--bogus"};
    }

    void theToolkitsOptionsAreLeftToIt()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, rest);
        std::vector<std::string> given;
        for (const QString& argument : arguments) {
            given.push_back(argument.toStdString());
        }
        QStringList left;
        for (const std::string& argument : WithoutToolkitOptions(given)) {
            left << QString::fromStdString(argument);
        }
        // The comparison keeps order, so the remaining words must come back in the order given.
        QCOMPARE(left, rest);
    }

    // The program itself, offscreen: the log given on the command line is
    // decoded with "Write TLM File" checked, so its TLM table appears.
    void theProgramDecodesItsLogAtStart()
    {
        QTemporaryDir folder;
        // The log is written into the folder and passed by its relative name with that folder as
        // working directory, so pass.csv and pass.info are looked for beside it.
        const QString log = ShortPassLog().WriteTo(folder.path(), "pass.kss");
        QProcess program;
        program.setProcessEnvironment(Offscreen());
        program.setWorkingDirectory(folder.path());
        program.start(CORVANE_EXE, {"pass.kss"});
        QVERIFY(program.waitForStarted(kProcessTimeoutMs));
        // The averages are the last thing the run writes.
        const auto written = [&folder] {
            return ReadFile(folder.filePath("pass.csv")).startsWith("Timestamp,Call,") &&
                   ReadFile(folder.filePath("pass.info")).contains("Base Temp");
        };
        QElapsedTimer waited;
        waited.start();
        // Polling stops early if the program exits, because then the files will not appear.
        while (!written() && waited.elapsed() < kProcessTimeoutMs &&
               program.state() == QProcess::Running) {
            QTest::qWait(kPollMs);
        }
        // The window stays open after decoding, so the program is killed once the files are
        // checked or the wait ends. The log itself must still exist afterwards.
        program.kill();
        program.waitForFinished(kProcessTimeoutMs);
        QVERIFY(written());
        QVERIFY(QFile::exists(log));
    }

    void aLogAtStartShowsItsFirstRecord()
    {
        WindowFixture fixture;
        const QString log = fixture.Write(ShortPassLog());
        // Mirrors the program's start with a log, inside this process, and waits for the run to
        // end before reading the view.
        fixture.Window().OpenLog(log);
        WaitForRunEnd(fixture.Window());
        Form1& form = fixture.Window();
        const WindowProbe probe(form);
        QCOMPARE(probe.LogName()->text(), log);
        // After the run, the view sits on record 1 of 2, the status frame whose hex line is shown
        // with its timestamp and addresses.
        QCOMPARE(probe.SliderValue(), 1);
        QCOMPARE(probe.PositionText(), QString("#1 / 2"));
        QCOMPARE(probe.TimestampText(), QString("2008-03-28 12:34:56 UTC"));
        QCOMPARE(probe.HexLineText(), QString("01 02 81 7E      [status frame]"));
        QCOMPARE(probe.AddressText(), QString("PACSAT -> MBLCTL"));
    }

    void aLogAtStartThatCannotBeOpenedSaysSo()
    {
        WindowFixture fixture;
        fixture.Window().OpenLog(QDir(fixture.Dir()).filePath("missing.kss"));
        WaitForRunEnd(fixture.Window());
        // A log that cannot be opened leaves an incomplete run and a message in the address box,
        // not a decoded record.
        QCOMPARE(WindowProbe(fixture.Window()).AddressText(), QString("cannot open log"));
        QVERIFY(!fixture.Window().LastRunResult().IsComplete());
    }

    // Position and size; the offscreen screen is 800 x 600, so the window
    // stays on it.
    void theWindowComesBackWhereItWasLeft()
    {
        const QPoint left(17, 21);
        QSize size;
        {
            WindowFixture fixture;
            // The size is widened and the position moved so that only a kept placement can
            // reproduce both values.
            size = fixture.Window().size() + QSize(kWider, 0);
            fixture.Window().move(left);
            fixture.Window().resize(size);
            // The window is closed inside the block before the fixture goes. The next fixture,
            // made with UserSettings::Kept, reads the stored pos and size.
            fixture.Window().close();
        }
        WindowFixture fixture(UserSettings::Kept);
        QCOMPARE(fixture.Window().pos(), left);
        QCOMPARE(fixture.Window().size(), size);
    }

    // Each test's window starts from an empty store, where a window opens.
    void aFreshStoreForgetsThePlace()
    {
        QPoint opened;
        {
            WindowFixture fixture;
            opened = fixture.Window().pos();
            fixture.Window().move(opened + QPoint(kWider, kWider));
            fixture.Window().close();
        }
        // A default fixture starts from an empty store, so the second window opens where the first
        // one did, whatever the first was moved to.
        WindowFixture fixture;
        QCOMPARE(fixture.Window().pos(), opened);
    }

    // "Exit" hides the window without closing it.
    void exitKeepsThePlaceToo()
    {
        const QPoint left(45, 40);
        {
            WindowFixture fixture;
            fixture.Window().move(left);
            // Exit is triggered in place of close. The kept store must still hold the position set
            // before it.
            WindowProbe(fixture.Window()).Action("MenuFileExit")->trigger();
        }
        WindowFixture fixture(UserSettings::Kept);
        QCOMPARE(fixture.Window().pos(), left);
    }
};

QTEST_MAIN(StartTest)
#include "start_test.moc"
