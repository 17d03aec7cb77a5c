// SPDX-License-Identifier: GPL-3.0-or-later
// The window's live session against the KISS test server on 127.0.0.1:
// the record view, slider, lamps, chart and limit events follow the stream;
// "Open", drops and a second "Connect..." wait while it runs; disconnecting,
// a rotation and closing the window lose nothing; corvane --connect.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QWheelEvent>
#include <QtTest>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "archive/pass_archive.h"
#include "archive/sha256.h"
#include "decode/frame_index.h"
#include "model/telemetry_store.h"
#include "output/tlm_file.h"
#include "runs/frame_log.h"
#include "tests/live/kiss_test_server.h"
#include "tests/live/live_test_support.h"
#include "ui/archive/archive_window.h"
#include "ui/archive/trend_chart.h"
#include "ui/chart/channel_chart.h"
#include "ui/chart/chart_selection.h"
#include "ui/common/file_names.h"
#include "ui/dialogs/limit_events_window.h"
#include "ui/dialogs/statistics_window.h"
#include "ui/inspector/frame_inspector.h"
#include "ui/inspector/frame_inspector_window.h"
#include "ui/inspector/frame_table_model.h"
#include "ui/live/connect_dialog.h"
#include "ui/live/limit_notifier.h"
#include "ui/live/live_session_controller.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;
using corvane::testing::Bytes;
using corvane::testing::FileDecodeReport;
using corvane::testing::KissTestServer;
using corvane::testing::ReportOf;
using corvane::testing::ServePlan;

namespace {

// Every wait on the stream is bounded by 20 seconds, so a slow machine has time to catch up while
// a stuck session still fails its test instead of hanging it.
constexpr int kStreamTimeoutMs = 20000;
// One notch of a mouse wheel in Qt's angle-delta units, which are eighths of a degree: 120 is 15
// degrees.
constexpr int kWheelStep = 120;
// More status frames than a table holds: the session rotates once.
constexpr int kRotatingFrames = kTableCapacity + 200;

// Builds count status frames back to back. Frame k carries EDAC k mod 60000, so neighbouring
// frames differ and the value stays below 60000; for example, frame 60005 carries 5.
Bytes StatusFrames(int count)
{
    Bytes bytes;
    for (int k = 0; k < count; ++k) {
        corvane::testing::StatusFields fields;
        fields.edac = k % 60000;
        const Bytes frame = corvane::testing::StatusFrame(fields);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// Builds count data frames for one channel, where frame k carries the value k. The chart tests
// count the points these frames add.
Bytes DataFrames(int channel, int count)
{
    Bytes bytes;
    for (int k = 0; k < count; ++k) {
        const Bytes frame = corvane::testing::DataFrame(channel, k);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// A single status frame with only its EDAC field set. limitEventsFollowTheSession sends 10, 2000
// and then 20 against a yellow_high of 1000, which moves the value into yellow and back out.
Bytes EdacFrame(int edac)
{
    corvane::testing::StatusFields fields;
    fields.edac = edac;
    return corvane::testing::StatusFrame(fields);
}

// Copies first and appends second, so one connection serves both groups of frames in that order.
Bytes Concat(const Bytes& first, const Bytes& second)
{
    Bytes bytes = first;
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

// The generator is seeded, so every run of a test serves the same bytes, and the seeds 7, 5, 11
// and 12 give the tests different streams.
Bytes RandomStream(int frames, std::uint32_t seed)
{
    std::mt19937 random(seed);
    return corvane::testing::RandomStream(random, frames, false);
}

// Opening in append mode creates a missing file, so Append(path, {}) leaves an empty file behind.
// A QVERIFY or QCOMPARE that fails here returns only from this helper, but the test is still
// marked failed.
void Append(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    const auto size = static_cast<qint64>(bytes.size());
    QCOMPARE(file.write(reinterpret_cast<const char*>(bytes.data()), size), size);
}

// The operator turns the mouse wheel over the middle of the chart: it zooms in.
void ZoomIn(ChannelChart& chart)
{
    // The centre of the axis rect, in the chart's own coordinates, so the wheel turns over the
    // plot area and not over an axis.
    const QPointF centre = chart.axisRect()->rect().center();
    // A positive vertical angle delta of one notch is the wheel turned away from the user. The
    // pixel delta stays empty, as it does for a plain wheel.
    QWheelEvent event(centre, chart.mapToGlobal(centre), QPoint(), QPoint(0, kWheelStep),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers the event at once, so the zoom has already been applied when the caller
    // reads FollowsNewest.
    QApplication::sendEvent(&chart, &event);
}

// Keeps what would have gone to the desktop.
class NotifierProbe final : public LimitNotifier {
public:
    // Holds a reference to the test's list, so that list must stay alive for as long as the
    // session may still call Notify.
    explicit NotifierProbe(QStringList& told) : told_(told) {}
    // Each call adds one line of the form "summary | body", so a single QCOMPARE checks every
    // desktop message and its order.
    void Notify(const QString& summary, const QString& body) override
    {
        told_ << summary + " | " + body;
    }

private:
    QStringList& told_;
};

// A TCP source at the test server's port on the loopback address, recording into folder.
LiveConnection TcpConnection(int port, const QString& folder)
{
    LiveSourceSpec source;
    source.Kind = LiveSourceKind::Tcp;
    source.Host = "127.0.0.1";
    source.Port = port;
    return {source, folder, {}};
}

// A source that follows a growing log file. The path goes through QFile::encodeName so it matches
// the file system's byte form of the name.
LiveConnection FollowConnection(const QString& log, const QString& folder)
{
    LiveSourceSpec source;
    source.Kind = LiveSourceKind::Follow;
    source.Path = QFile::encodeName(log).toStdString();
    return {source, folder, {}};
}

// The source as the command lines name it.
QString SourceText(const LiveSourceSpec& source)
{
    // The same text that --connect accepts, so the dialog and the argument tests compare sources
    // as plain strings.
    return QString::fromStdString(LiveSourceText(source));
}

// Returns the first channel whose option is checked, or -1 when none is checked.
int CheckedChannel(const Form1& form)
{
    for (int k = 0; k < kChannelCount; ++k) {
        if (WindowProbe(form).Option(k)->isChecked()) {
            return k;
        }
    }
    return -1;
}

// The sum of the bytes over all planned connections. Tests wait until Status().Bytes reaches this
// sum, which means the server's whole plan has arrived, reconnects included.
std::uint64_t TotalSize(const std::vector<Bytes>& connections)
{
    std::uint64_t total = 0;
    for (const Bytes& bytes : connections) {
        total += bytes.size();
    }
    return total;
}

// The frame index a file run of `path` builds.
std::unique_ptr<FrameIndex> IndexOfFile(const std::string& path)
{
    // A scratch store that IndexLogFile fills alongside the index; only the index is kept.
    TelemetryStore store;
    auto index = std::make_unique<FrameIndex>();
    IndexLogFile(path, store, *index);
    return index;
}

// The live index holds the frames a file run of the recording finds, at
// the same offsets and with the same verdicts.
void CompareWithFileRun(const FrameIndex& live, const std::string& recording)
{
    const auto file = IndexOfFile(recording);
    // The sizes are compared first, so At(k) below stays within range for both indexes.
    QCOMPARE(live.Size(), file->Size());
    for (std::size_t k = 0; k < live.Size(); ++k) {
        const FrameIndexEntry a = live.At(k);
        const FrameIndexEntry b = file->At(k);
        QCOMPARE(a.Offset, b.Offset);
        QCOMPARE(a.Length, b.Length);
        QCOMPARE(a.Facts, b.Facts);
        QCOMPARE(a.Record, b.Record);
    }
}

}  // namespace

class LiveWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before any test. config_ has already been constructed by then, so every dialog in
    // this run reads and writes settings under its temporary folder.
    void initTestCase()
    {
        // The Connect dialog's memory goes to a settings store of the test's own.
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    }
    // Each test gets a new window fixture, and cleanup drops it, so no window or session carries
    // over into the next test.
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    void viewsFollowTheStreamAndDisconnectLosesNothing()
    {
        ServePlan plan;
        // 600 random frames from seed 7 on one connection.
        plan.Connections = {RandomStream(600, 7)};
        KissTestServer server(plan);
        Form1& form = fixture_->Window();
        const std::string archive = (fixture_->Dir() + "/live.sqlite").toStdString();
        // The archive file is chosen first; the menu action that follows turns on keeping passes
        // in it.
        form.UseArchive(archive);
        const WindowProbe probe(form);
        LiveSessionController& live = form.Live();
        probe.Action("MenuFileArchive")->trigger();
        QVERIFY(live.Start(TcpConnection(server.Port(), fixture_->Dir())));
        QVERIFY(form.findChild<QAction*>("MenuFileDisconnect")->isEnabled());

        // The counts are final only once every served byte has arrived. The asserts below read
        // them after that point.
        QTRY_COMPARE_WITH_TIMEOUT(live.Status().Bytes, TotalSize(plan.Connections),
                                  kStreamTimeoutMs);
        const TelemetryStore& store = fixture_->Store();
        // "#N / N" means the view is showing the newest record; QTRY is used because the view may
        // update after the store.
        QTRY_COMPARE(probe.PositionText(), QString("#%1 / %1").arg(store.RecordCount));
        QVERIFY(store.RecordCount > 0);
        QCOMPARE(probe.SliderValue(), store.RecordCount);
        // Records are numbered from 1 here, so Records[RecordCount] is the newest record, the one
        // the slider at RecordCount shows.
        QCOMPARE(probe.HexLineText(),
                 QString::fromStdString(
                     HexLineText(store.Records[static_cast<std::size_t>(store.RecordCount)])));
        const int channel = CheckedChannel(form);
        // Channel 1 is the chart's channel as long as the operator has not chosen another.
        QCOMPARE(channel, 1);
        QVERIFY(store.SampleCount[channel] > 0);
        // The chart has one point for each sample of its channel.
        QCOMPARE(probe.Chart()->PointCount(), store.SampleCount[channel]);
        // The session's message is the status bar's one message.
        QVERIFY(probe.StatusText().contains("connected"));
        QVERIFY(probe.StatusText().contains(QString("%1 records").arg(store.RecordCount)));
        SaveScreenshot(form);

        // While the session runs, other sources wait.
        const std::string recording = form.CurrentLog();
        fixture_->Open(fixture_->Write(ShortPassLog()));
        QCOMPARE(form.CurrentLog(), recording);
        QVERIFY(probe.StatusText().contains("live session"));
        // A second Start is refused while a session runs.
        QVERIFY(!live.Start(TcpConnection(server.Port(), fixture_->Dir())));
        // Drop reports the drop as taken, yet the log below is still the session's recording.
        QVERIFY(fixture_->Drop({fixture_->Write(ShortPassLog())}));
        QCOMPARE(form.CurrentLog(), recording);

        // Statistics counts the session's frames, and keeps its last counts
        // in view once it has ended.
        probe.Action("MnuStatistics")->trigger();
        QVERIFY(form.Statistics()->RichTextBox1->toPlainText().contains("Frames received:"));
        // Disconnecting stops the session straight away: it is no longer running and is listed as
        // one ended session.
        form.findChild<QAction*>("MenuFileDisconnect")->trigger();
        QVERIFY(!live.IsRunning());
        QCOMPARE(live.EndedSessions().size(), std::size_t{1});
        const LiveCounts& counts = live.EndedSessions()[0].Live;
        QVERIFY(counts.Frames > 0);
        QVERIFY(form.Statistics()->RichTextBox1->toPlainText().contains(
            QString("Frames received:%1\n").arg(counts.Frames)));
        // Decoding the recording as a file yields the same report as the store filled live, so
        // disconnecting lost no record.
        QCOMPARE(FileDecodeReport(recording), ReportOf(store));
        QVERIFY(live.AllWritten());
        QVERIFY(probe.StatusText().contains("closed"));
        // Keep Passes in Archive: the session is one pass of the archive,
        // whole, under its recording's digest.
        form.WaitForArchive();
        const std::vector<PassRow> passes = OpenPassArchive(archive, true)->Passes({});
        QCOMPARE(passes.size(), std::size_t{1});
        QCOMPARE(passes[0].RecordCount, int{store.RecordCount});
        QCOMPARE(passes[0].Sha256, FileSha256Hex(recording).value_or(""));
        // The open Archive window shows it, and its trend.
        QCOMPARE(form.Archive()->PassTable()->model()->rowCount(), 1);
        // The first trend series has data in its first bucket, drawn from the one archived pass.
        QVERIFY(!form.Archive()->Trend()->Series().at(0).Buckets[0].empty());
        form.Archive()->close();
        // The recording also has its TLM output file.
        QVERIFY(QFile::exists(QString::fromStdString(OutputPathsFor(form.CurrentLog()).Tlm)));

        // A file run's summary replaces the session's message; nothing of
        // the session stays beside it, only the standing facts on the right.
        fixture_->Open(fixture_->Write(ShortPassLog(), "after.kss"));
        QVERIFY(probe.StatusText().startsWith("after.kss: "));
        const QWidget* facts = probe.Find<QWidget>("StatusFacts");
        // Each visible status-bar label must be the status line, lie inside StatusFacts, or be
        // empty. QVERIFY2 prints the text of any label that breaks this.
        for (const QLabel* label : form.statusBar()->findChildren<QLabel*>()) {
            const bool standing = label->parentWidget() == facts;
            QVERIFY2(!label->isVisible() || label == probe.StatusLine() || standing ||
                         label->text().isEmpty(),
                     qPrintable(label->text()));
        }
    }

    void theOperatorsSliderAndChannelStayPut()
    {
        ServePlan plan;
        // Two connections, each with 50 status frames and 50 channel 4 data frames, give 200
        // records and 100 channel 4 points in all.
        plan.Connections = {Concat(StatusFrames(50), DataFrames(4, 50)),
                            Concat(StatusFrames(50), DataFrames(4, 50))};
        // Pauses of up to 40 ms slow the stream, so the slider and channel change below happen
        // while data is still arriving.
        plan.LongestPause = std::chrono::milliseconds(40);
        KissTestServer server(plan);
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        LiveSessionController& live = form.Live();
        QVERIFY(live.Start(TcpConnection(server.Port(), fixture_->Dir())));
        // At least five records must exist before the slider can be moved back to record 2.
        QTRY_VERIFY_WITH_TIMEOUT(fixture_->Store().RecordCount >= 5, kStreamTimeoutMs);
        QTRY_VERIFY(probe.SliderValue() >= 5);
        // Once the operator moves the slider off the newest record, later records must not move it
        // back.
        probe.MoveSlider(2);
        probe.Option(4)->click();
        // The stream is cut after its first connection and picked up again.
        QTRY_COMPARE_WITH_TIMEOUT(live.Status().Bytes, TotalSize(plan.Connections),
                                  kStreamTimeoutMs);
        // Waits until the slider range has caught up with every record in the store.
        QTRY_COMPARE(probe.SliderMaximum(), fixture_->Store().RecordCount);
        QCOMPARE(probe.SliderValue(), 2);
        QCOMPARE(fixture_->Store().RecordCount, 200);
        QCOMPARE(CheckedChannel(form), 4);
        QCOMPARE(probe.Chart()->PointCount(), 100);
    }

    void rotationShowsTheNewSession()
    {
        ServePlan plan;
        plan.Connections = {StatusFrames(kRotatingFrames)};
        // Large chunks and 1 ms pauses make the rotating stream arrive quickly.
        plan.LargestChunk = 64 * 1024;
        plan.LongestPause = std::chrono::milliseconds(1);
        KissTestServer server(plan);
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        LiveSessionController& live = form.Live();
        QVERIFY(live.Start(TcpConnection(server.Port(), fixture_->Dir())));
        QTRY_COMPARE_WITH_TIMEOUT(live.Status().Bytes, TotalSize(plan.Connections),
                                  kStreamTimeoutMs);
        // The first session fills one table with kTableCapacity records, so the new session holds
        // the remaining 200, and the view shows only those.
        QTRY_COMPARE(probe.PositionText(), QString("#200 / 200"));
        QCOMPARE(live.EndedSessions().size(), std::size_t{1});
        QCOMPARE(live.EndedSessions()[0].End, SessionEnd::Rotation);
        // After the rotation the current log is the second recording, and the log name shows it.
        const std::string second = fixture_->Window().CurrentLog();
        QCOMPARE(probe.LogName()->text(), QString::fromStdString(second));
        live.Stop();
        // The store now holds only the second session, and it matches a decode of the second
        // recording.
        QCOMPARE(FileDecodeReport(second), ReportOf(fixture_->Store()));
        QCOMPARE(live.EndedSessions()[0].Counts.Records, std::uint64_t{kTableCapacity});
        // The inspector started afresh with the new session's recording.
        CompareWithFileRun(form.Inspector()->Index(), second);
    }

    void inspectorFollowsTheSessionsRecording()
    {
        ServePlan plan;
        plan.Connections = {RandomStream(400, 5)};
        // Chunks of at most 64 bytes with pauses of up to 20 ms make the recording grow in many
        // small steps while the inspector reads it.
        plan.LargestChunk = 64;
        plan.LongestPause = std::chrono::milliseconds(20);
        KissTestServer server(plan);
        Form1& form = fixture_->Window();
        LiveSessionController& live = form.Live();
        form.Inspector()->OpenWindow();
        FrameTableModel* model = form.Inspector()->Window()->Model();
        QVERIFY(live.Start(TcpConnection(server.Port(), fixture_->Dir())));

        // A frame read early finds the recording's end; later frames lie
        // beyond it once the recording has grown.
        QTRY_VERIFY_WITH_TIMEOUT(model->rowCount() > 0, kStreamTimeoutMs);
        // The first row reads its frame back from the recording on disk.
        QVERIFY(model->ReadFrame(0).has_value());
        QTRY_COMPARE_WITH_TIMEOUT(live.Status().Bytes, TotalSize(plan.Connections),
                                  kStreamTimeoutMs);
        const FrameIndex& index = form.Inspector()->Index();
        // The inspector indexes exactly as many frames as the session counted, and the model has
        // one row for each.
        QTRY_COMPARE(index.Size(), live.Status().Frames);
        QTRY_COMPARE(static_cast<std::size_t>(model->rowCount()), index.Size());
        // The newest frame can be read as well, and no read has failed.
        QVERIFY(model->ReadFrame(index.Size() - 1).has_value());
        QVERIFY(!model->ReadFailed());

        // The recording's path is taken before Stop, and then its file run is compared with the
        // live index.
        const std::string recording = fixture_->Window().CurrentLog();
        live.Stop();
        CompareWithFileRun(index, recording);
    }

    // A session that has received nothing yet leaves the frame list of the
    // run before it whole: the list starts afresh with the session's first
    // byte, never while it still shows the old rows.
    void frameListWaitsForTheSessionsFirstByte()
    {
        Form1& form = fixture_->Window();
        fixture_->Open(fixture_->Write(ShortPassLog()));
        form.Inspector()->OpenWindow();
        FrameTableModel* model = form.Inspector()->Window()->Model();
        // Rows of the short pass opened as a file before the session starts.
        const int rows = model->rowCount();
        QVERIFY(rows > 0);
        ServePlan plan;
        plan.Connections = {{}};  // connected, silent
        KissTestServer server(plan);
        LiveSessionController& live = form.Live();
        QVERIFY(live.Start(TcpConnection(server.Port(), fixture_->Dir())));
        // Once connected with no bytes received, the index still holds the file run's rows, and
        // each of them still yields data.
        QTRY_COMPARE_WITH_TIMEOUT(live.Status().State, LiveState::Connected, kStreamTimeoutMs);
        QCOMPARE(form.Inspector()->Index().Size(), static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row) {
            QVERIFY(model->data(model->index(row, 0)).isValid());
        }
        // Grabbing paints the inspector window, so its view asks the model for the rows it holds
        // at that moment.
        form.Inspector()->Window()->grab();
        live.Stop();
    }

    void closingTheWindowEndsTheSessionCleanly()
    {
        // The first connection is cut in mid-frame; the second stays open.
        Bytes cut = RandomStream(200, 11);
        // Seven bytes are taken off the end, so the store and a decode of the recording must still
        // agree about the broken last frame.
        cut.resize(cut.size() - 7);
        ServePlan plan;
        plan.Connections = {cut, RandomStream(200, 12)};
        KissTestServer server(plan);
        Form1& form = fixture_->Window();
        LiveSessionController& live = form.Live();
        QVERIFY(live.Start(TcpConnection(server.Port(), fixture_->Dir())));
        QTRY_COMPARE_WITH_TIMEOUT(live.Status().Bytes, TotalSize(plan.Connections),
                                  kStreamTimeoutMs);
        // close ends the session before it returns, as the check right after it shows.
        form.close();
        QVERIFY(!live.IsRunning());
        // The store must match a file decode of the current log, so the cut frame and the second
        // connection are handled alike in both.
        QCOMPARE(FileDecodeReport(fixture_->Window().CurrentLog()), ReportOf(fixture_->Store()));
    }

    void followedLogFromConnectArguments()
    {
        const QString log = fixture_->Write(ShortPassLog(), "growing.kss");
        QString error;
        // The list is in argv form, beginning with the program name; a "follow:" prefix names the
        // log to follow.
        const auto connection =
            ParseConnectArguments({"corvane", "--connect", "follow:" + log}, error);
        QVERIFY(connection.has_value());
        Form1& form = fixture_->Window();
        QVERIFY(form.Live().Start(*connection));
        // The short pass brings a status record and a data record.
        QTRY_COMPARE_WITH_TIMEOUT(fixture_->Store().RecordCount, 2, kStreamTimeoutMs);
        form.Live().Stop();
        QCOMPARE(ReportOf(fixture_->Store()), FileDecodeReport(log.toStdString()));
        // The CSV output named after the followed log appears in the test folder.
        QVERIFY(QFile::exists(fixture_->Dir() + "/growing.csv"));
    }

    // During a session each limit event starts the alarm program, a change
    // to red is told to the desktop, and a channel whose samples stop is
    // marked stale until the session ends.
    void limitEventsRaiseAlarmsAndQuietChannelsGoStale()
    {
        const QString definition = fixture_->Dir() + "/limits.yaml";
        WriteText(definition,
                  "name: Alarm test\nchannels:\n  - channel: 2\n    name: Base Temp\n"
                  "    unit: C\n    poly: [0, 1]\n    limits: {red_high: 200}\n");
        const QString script = fixture_->Dir() + "/alarm.sh";
        // Each run of the alarm program appends its CORVANE_STATE as one line to a file named ran,
        // beside the script.
        WriteText(script, "#!/bin/sh\necho \"$CORVANE_STATE\" >> \"$(dirname \"$0\")/ran\"\n");
        // The script is made executable for its owner so the session can start it.
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
        Form1& form = fixture_->Window();
        QVERIFY(form.UseDefinition(definition.toStdString(), false));
        form.UseOnLimitProgram(script);
        QStringList told;
        // The probe stands in for the desktop, and the session owns it from here on.
        form.Live().SetNotifier(std::make_unique<NotifierProbe>(told));

        const QString log = fixture_->Dir() + "/pass.kss";
        // The values 210, 100 and 220 against red_high 200 give three events: into red, back to
        // green, and into red again. Only the two changes into red reach the desktop.
        Append(log, Concat(Concat(corvane::testing::DataFrame(2, 210),
                                  corvane::testing::DataFrame(2, 100)),
                           corvane::testing::DataFrame(2, 220)));
        LiveConnection connection = FollowConnection(log, fixture_->Dir());
        // The followed file never grows after these three frames, so half a second after the last
        // sample channel 2 turns stale.
        connection.StaleAfterSeconds = 0.5;
        QVERIFY(form.Live().Start(connection));
        // The caption whose tooltip carries the stale mark.
        const QWidget* caption = WindowProbe(form).Find<QWidget>("Label1_2");
        QTRY_VERIFY_WITH_TIMEOUT(caption->toolTip().startsWith("Stale: no sample since "),
                                 kStreamTimeoutMs);
        SaveScreenshot(form);
        QCOMPARE(told,
                 QStringList({"Base Temp above the red limit | 210.00 C (was within limits)",
                              "Base Temp above the red limit | 220.00 C (was within limits)"}));
        // sizeof counts the literal's closing NUL, hence the minus 1: 9 + 6 + 9 = 24 bytes, one
        // line for each of the three program runs. QTRY waits because the runs may finish after
        // the events.
        QTRY_COMPARE_WITH_TIMEOUT(QFile(fixture_->Dir() + "/ran").size(),
                                  qint64(sizeof "red_high\ngreen\nred_high\n" - 1),
                                  kStreamTimeoutMs);
        form.Live().Stop();
        // Stopping the session clears the stale mark.
        QCOMPARE(caption->toolTip(), QString());
    }

    // New points join every shown series, also one that alone gains them,
    // and leave the operator's zoom as it is.
    void chartKeepsItsZoomAsSamplesArrive()
    {
        const QString log = fixture_->Dir() + "/growing.kss";
        // 20 channel 1 data frames followed by 20 status frames.
        Append(log, Concat(DataFrames(1, 20), StatusFrames(20)));
        Form1& form = fixture_->Window();
        QVERIFY(form.Live().Start(FollowConnection(log, fixture_->Dir())));
        ChannelChart& chart = *WindowProbe(form).Chart();
        QTRY_COMPARE_WITH_TIMEOUT(chart.PointCount(), 20, kStreamTimeoutMs);
        // Shows the EDAC series beside channel 1, so the chart now holds two series.
        form.findChild<ChartSelection*>("ChartSelection")->SetShown(SeriesKey::OfEdac(), true);
        QCOMPARE(chart.Series().size(), std::size_t{2});
        const int edacPoints = chart.Series()[1].PointCount();
        // The replot lays out the axis rect, so the wheel event lands on its current centre.
        chart.replot();
        ZoomIn(chart);
        // The wheel zoom takes the chart off following the newest point.
        QVERIFY(!chart.FollowsNewest());
        const QCPRange zoomed = chart.xAxis->range();

        // Only the EDAC series grows here; this is the case of a series that alone gains points.
        Append(log, StatusFrames(10));
        QTRY_COMPARE_WITH_TIMEOUT(chart.Series()[1].PointCount(), edacPoints + 10,
                                  kStreamTimeoutMs);
        // Then 10 more channel 1 frames bring that series to 30 points, and the zoomed range must
        // be exactly the same.
        Append(log, DataFrames(1, 10));
        QTRY_COMPARE_WITH_TIMEOUT(chart.PointCount(), 30, kStreamTimeoutMs);
        QCOMPARE(chart.xAxis->range(), zoomed);
        QVERIFY(!chart.FollowsNewest());
        form.Live().Stop();
    }

    // The count of limit events and their window follow the session's
    // events as they arrive.
    void limitEventsFollowTheSession()
    {
        const QString definition = fixture_->Dir() + "/limits.yaml";
        QFile file(definition);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only an EDAC limit, yellow_high 1000.
        file.write("name: Limits\nedac:\n  limits: {yellow_high: 1000}\n");
        file.close();
        Form1& form = fixture_->Window();
        QVERIFY(form.UseDefinition(ToFileSystem(definition), false));
        const QString log = fixture_->Dir() + "/growing.kss";
        // EDAC 10 and then 2000 give one event, into yellow.
        Append(log, Concat(EdacFrame(10), EdacFrame(2000)));
        QVERIFY(form.Live().Start(FollowConnection(log, fixture_->Dir())));
        const WindowProbe probe(form);
        const auto* fact = probe.Find<QLabel>("LimitEventsFact");
        QTRY_COMPARE_WITH_TIMEOUT(fact->text(), QString("1 limit event"), kStreamTimeoutMs);
        probe.Action("MnuLimitEvents")->trigger();
        // The model of the open window; it gains rows as events arrive, with no reopening.
        const QAbstractItemModel* rows = form.LimitEvents()->Table()->model();
        QCOMPARE(rows->rowCount(), 1);
        // EDAC 20 drops back below 1000, so the second event's new state, column 3, reads green.
        Append(log, EdacFrame(20));
        QTRY_COMPARE_WITH_TIMEOUT(fact->text(), QString("2 limit events"), kStreamTimeoutMs);
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->index(1, 3).data().toString(), QString("green"));
        form.Live().Stop();
    }

    // A replaced log begins a new session that has decoded no frame yet:
    // the last frame is still the old log's.
    void replacedLogKeepsTheLastFrameTime()
    {
        const QString log = fixture_->Write(ShortPassLog(), "growing.kss");
        Form1& form = fixture_->Window();
        LiveSessionController& live = form.Live();
        QVERIFY(live.Start(FollowConnection(log, fixture_->Dir())));
        QTRY_COMPARE_WITH_TIMEOUT(fixture_->Store().RecordCount, 2, kStreamTimeoutMs);
        const QDateTime lastFrame = live.Status().LastFrameAt;
        QVERIFY(lastFrame.isValid());
        // A later refresh of the time would read as a later time.
        QTRY_VERIFY(QDateTime::currentDateTimeUtc() > lastFrame);

        const QString other = fixture_->Dir() + "/other.kss";
        // Appending no bytes creates an empty file.
        Append(other, {});
        // rename returns 0 on success and puts the empty file in place of the followed log. The
        // follow source ends its session as Replaced.
        QCOMPARE(
            std::rename(QFile::encodeName(other).constData(), QFile::encodeName(log).constData()),
            0);
        QTRY_COMPARE_WITH_TIMEOUT(live.EndedSessions().size(), std::size_t{1}, kStreamTimeoutMs);
        QCOMPARE(live.EndedSessions()[0].End, SessionEnd::Replaced);
        // The new session has decoded no frame, so the time of the last frame stays the old log's.
        QCOMPARE(live.Status().LastFrameAt, lastFrame);
        live.Stop();
    }

    void connectDialogRemembersEachKind()
    {
        {
            ConnectDialog dialog;
            // Index 1 is the serial kind, as the source text checked below shows.
            dialog.findChild<QComboBox*>("SourceKind")->setCurrentIndex(1);
            dialog.findChild<QLineEdit*>("Device")->setText("/dev/ttyUSB3");
            auto* baud = dialog.findChild<QComboBox*>("BaudRate");
            baud->setCurrentIndex(baud->findText("1200"));
            // The backslash and r are typed as text; the dialog turns them into a carriage-return
            // byte, as InitBytes shows.
            dialog.findChild<QLineEdit*>("InitText")->setText("KISS ON\\r");
            dialog.findChild<QCheckBox*>("KissExit")->setChecked(true);
            dialog.findChild<QLineEdit*>("RecordFolder")->setText(fixture_->Dir());
            // Accepting stores the entries. The block's end destroys this dialog before the next
            // one reads them back.
            dialog.accept();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        ConnectDialog dialog;
        dialog.show();
        SaveScreenshot(dialog);
        QString error;
        const auto connection = dialog.Connection(error);
        QVERIFY(connection.has_value());
        QCOMPARE(SourceText(connection->Source), QString("serial:/dev/ttyUSB3:1200"));
        QCOMPARE(connection->Source.InitBytes,
                 (std::vector<std::uint8_t>{'K', 'I', 'S', 'S', ' ', 'O', 'N', '\r'}));
        QVERIFY(connection->Source.KissExitOnClose);
        QCOMPARE(connection->RecordFolder, fixture_->Dir());
        // Another kind keeps its own last entry.
        dialog.findChild<QComboBox*>("SourceKind")->setCurrentIndex(0);
        dialog.findChild<QLineEdit*>("Host")->setText("::1");
        dialog.findChild<QSpinBox*>("Port")->setValue(8001);
        // An IPv6 host is written in brackets in the source text.
        QCOMPARE(SourceText(dialog.Connection(error)->Source), QString("tcp:[::1]:8001"));
        dialog.findChild<QLineEdit*>("Host")->clear();
        // An empty host gives no connection, and the error names the host.
        QVERIFY(!dialog.Connection(error).has_value());
        QVERIFY(error.contains("host"));
    }

    void connectArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("error");
        QTest::newRow("none") << QStringList{} << QString() << QString();
        QTest::newRow("tcp") << QStringList{"--connect", "tcp:127.0.0.1:8001"}
                             << "tcp:127.0.0.1:8001" << QString();
        QTest::newRow("serial") << QStringList{"--connect", "serial:/dev/ttyUSB0:1200", "--init",
                                               "KISS ON\\r", "--kiss-exit"}
                                << "serial:/dev/ttyUSB0:1200" << QString();
        QTest::newRow("bad source")
            << QStringList{"--connect", "udp:1"} << QString() << "--connect needs";
        QTest::newRow("bad init") << QStringList{"--connect", "serial:/dev/ttyS0", "--init", "\\q"}
                                  << QString() << "--init takes";
        QTest::newRow("missing value") << QStringList{"--connect"} << QString() << "needs a value";
        QTest::newRow("without connect")
            << QStringList{"--kiss-exit"} << QString() << "need --connect";
        // Arguments after "--" are logs, not options, so "--init" there is neither an error nor a
        // connection.
        QTest::newRow("a log after --") << QStringList{"--", "--init"} << QString() << QString();
        QTest::newRow("bad silence")
            << QStringList{"--connect", "tcp:127.0.0.1:8001", "--reconnect-after", "soon"}
            << QString() << "--reconnect-after needs";
    }

    // The time a link may stay silent, from the arguments and the dialog.
    void reconnectAfterSilence()
    {
        QString error;
        // Fractions of a second are taken: 2.5 stays 2.5.
        const auto given = ParseConnectArguments(
            {"corvane", "--connect", "tcp:127.0.0.1:8001", "--reconnect-after", "2.5"}, error);
        QVERIFY(given.has_value());
        QCOMPARE(given->ReconnectAfterSeconds, std::optional<double>(2.5));
        {
            ConnectDialog dialog;
            // A dialog gives no reconnect time until one has been entered.
            QCOMPARE(dialog.Connection(error)->ReconnectAfterSeconds, std::nullopt);
            // 45 is set and accepted, and the next dialog returns the same 45.
            dialog.findChild<QSpinBox*>("ReconnectAfter")->setValue(45);
            dialog.accept();
        }
        ConnectDialog dialog;
        QCOMPARE(dialog.Connection(error)->ReconnectAfterSeconds, std::optional<double>(45));
    }

    // A recording that cannot be made is said in the status bar at once,
    // with the system's reason, while the records go on arriving.
    void failingRecordingIsShownAtOnce()
    {
        ServePlan plan;
        plan.Connections = {StatusFrames(5)};
        KissTestServer server(plan);
        Form1& form = fixture_->Window();
        LiveSessionController& live = form.Live();
        // The "missing" subfolder does not exist, so the recording fails with ENOENT while the
        // session still decodes the five records.
        QVERIFY(live.Start(TcpConnection(server.Port(), fixture_->Dir() + "/missing")));
        QTRY_COMPARE_WITH_TIMEOUT(fixture_->Store().RecordCount, 5, kStreamTimeoutMs);
        // The message begins with the system's text for ENOENT and a note that it is retrying,
        // followed by the session's own message after the bar.
        QVERIFY(WindowProbe(form).StatusText().startsWith(
            "Cannot record: " + QString::fromLocal8Bit(std::strerror(ENOENT)) + "; retrying | "));
        // The log name still shows the recording's intended path under the missing folder.
        QVERIFY(
            WindowProbe(form).LogName()->text().startsWith(fixture_->Dir() + "/missing/corvane-"));
        SaveScreenshot(form);
        live.Stop();
    }

    void connectArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, source);
        QFETCH(QString, error);
        QString said;
        // The program name is put in front of each row. The source is compared as text and is
        // empty when no connection results; an empty error expects no message, otherwise part of
        // the message.
        const auto connection = ParseConnectArguments(QStringList{"corvane"} + arguments, said);
        QCOMPARE(connection ? SourceText(connection->Source) : QString(), source);
        QVERIFY(error.isEmpty() ? said.isEmpty() : said.contains(error));
    }

    void programRefusesABadConnectSource()
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program start without a display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        // A serial rate of 300 is refused by the argument check; the program must exit with code 2
        // and say why on stderr.
        program.start(CORVANE_EXE, {"--connect", "serial:/dev/ttyS0:300"});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(program.readAllStandardError().contains("--connect needs"));
    }

private:
    // With CORVANE_LIVE_SCREENSHOT=DIR, pictures of the window and the
    // dialog for a look at them.
    static void SaveScreenshot(QWidget& widget)
    {
        // Only when CORVANE_LIVE_SCREENSHOT is set; each picture is named after the widget's
        // objectName.
        const QByteArray folder = qgetenv("CORVANE_LIVE_SCREENSHOT");
        if (!folder.isEmpty()) {
            widget.grab().save(QString::fromLocal8Bit(folder) + "/" + widget.objectName() + ".png");
        }
    }

    // The temporary settings folder, removed when the test object is destroyed.
    QTemporaryDir config_;
    std::unique_ptr<WindowFixture> fixture_;
};

// Creates the application and runs the private slots in their declared order, with
// connectArguments_data supplying the rows for connectArguments.
QTEST_MAIN(LiveWindowTest)
#include "live_window_test.moc"
