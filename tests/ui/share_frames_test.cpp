// SPDX-License-Identifier: GPL-3.0-or-later
// Frame sharing in the window: "Settings / Share Frames..." refuses what
// cannot be used and keeps what can, a decoded log's frames reach a
// recording server of the test's own, and the status bar says how the
// servers stand, or why the window does not share.
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/common/user_settings.h"
#include "ui/live/share_settings_dialog.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr int kServerStartMs = 10000;
// The example log's frames from PACSAT with a time, at ten posts a second.
constexpr int kExampleSharedFrames = 47;
constexpr int kAllPostedMs = 20000;

// The recording server of the sharing tests, ended with the test.
class TestServer {
public:
    explicit TestServer(const QString& dir)
    {
        portFile_ = dir + "/server.port";
        record_ = dir + "/server.jsonl";
        process_.start("python3", {CORVANE_SIDS_SERVER, "--record", record_, "--port-file",
                                   portFile_, "--lifetime", "60"});
        const QDeadlineTimer deadline(kServerStartMs);
        while (!QFile::exists(portFile_) && !deadline.hasExpired()) {
            QTest::qWait(20);
        }
    }
    ~TestServer()
    {
        process_.kill();
        process_.waitForFinished();
    }
    QString Url() const
    {
        return "http://127.0.0.1:" + QString::fromUtf8(ReadFile(portFile_)) + "/sids";
    }
    int Posts() const { return ReadFile(record_).count('\n'); }

private:
    QProcess process_;
    QString portFile_;
    QString record_;
};

void KeepSharing(const QString& server, const QString& location)
{
    const auto settings = OpenUserSettings();
    settings->setValue("share/enabled", true);
    settings->setValue("share/servers", QStringList{server});
    settings->setValue("share/location", location);
    settings->setValue("share/noradId", 12345);
}

QString SharingText(const Form1& form)
{
    return WindowProbe(form).Find<QLabel>("SharingFact")->text();
}

}  // namespace

class ShareFramesTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        qputenv("XDG_STATE_HOME", state_.path().toUtf8());
        OpenUserSettings()->clear();
        fixture_ = std::make_unique<WindowFixture>();
    }
    void cleanup() { fixture_.reset(); }

    void dialogRefusesWhatCannotBeUsed()
    {
        ShareSettingsDialog dialog({});
        dialog.findChild<QCheckBox*>("ShareEnabled")->setChecked(true);
        auto* servers = dialog.findChild<QPlainTextEdit*>("ShareServers");
        auto* location = dialog.findChild<QLineEdit*>("StationLocation");
        auto* problem = dialog.findChild<QLabel*>("ShareProblem");
        servers->setPlainText("ftp://example.org/x");
        location->setText("JN58td");
        dialog.accept();
        QVERIFY(problem->text().contains("ftp://example.org/x"));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        servers->setPlainText("https://a.example/sids\n\n  http://b.example/x  \n");
        location->setText("95N,11E");
        dialog.accept();
        QVERIFY(problem->text().contains("location"));
        location->setText("48.15N,11.58E");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const ShareSettings settings = dialog.Settings();
        QCOMPARE(settings.Servers, QStringList({"https://a.example/sids", "http://b.example/x"}));
        QVERIFY(settings.Enabled);
        QCOMPARE(settings.NoradId, 0);
    }

    // The default call sign shares nothing, and says so.
    void defaultCallSignIsNotShared()
    {
        KeepSharing("http://127.0.0.1:9/sids", "JN58td");
        // The window reads the settings store when it starts.
        fixture_.reset();
        fixture_ = std::make_unique<WindowFixture>(UserSettings::Kept);
        Form1& form = fixture_->Window();
        WindowProbe(form).CallSign()->setText("QX7ZB");
        QTRY_VERIFY(SharingText(form).contains("not sharing: type your call sign"));
    }

    // A decoded log's frames reach the server; the status bar counts them.
    void decodedLogIsShared()
    {
        // Its files outlive the window made again below.
        const QTemporaryDir serverDir;
        TestServer server(serverDir.path());
        KeepSharing(server.Url(), "48.15N,11.58E");
        // The window reads the settings store when it starts.
        fixture_.reset();
        fixture_ = std::make_unique<WindowFixture>(UserSettings::Kept);
        Form1& form = fixture_->Window();
        WindowProbe(form).CallSign()->setText("DL0ABC");
        OpenByMenu(form, ExampleCopy());
        QTRY_COMPARE_WITH_TIMEOUT(server.Posts(), kExampleSharedFrames, kAllPostedMs);
        QTRY_COMPARE(SharingText(form),
                     QString("shared %1 frames, 0 waiting").arg(kExampleSharedFrames));
    }

    // A server that cannot be reached: the frames wait, the next try is named.
    void unreachableServerIsSaid()
    {
        KeepSharing("http://127.0.0.1:9/sids", "JN58td");
        // The window reads the settings store when it starts.
        fixture_.reset();
        fixture_ = std::make_unique<WindowFixture>(UserSettings::Kept);
        Form1& form = fixture_->Window();
        WindowProbe(form).CallSign()->setText("DL0ABC");
        OpenByMenu(form, ExampleCopy());
        const QRegularExpression said(QString("^shared 0 frames, %1 waiting \\(server "
                                              "unreachable, next try in \\d+ s\\)$")
                                          .arg(kExampleSharedFrames));
        QTRY_VERIFY2(said.match(SharingText(form)).hasMatch(), qPrintable(SharingText(form)));
    }

private:
    // The example log in the scratch folder: its TLM files go there.
    QString ExampleCopy() const
    {
        const QString copy = fixture_->Dir() + "/example.kss";
        QFile::copy(CORVANE_EXAMPLE_LOG, copy);
        return copy;
    }

    QTemporaryDir state_;
    std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(ShareFramesTest)
#include "share_frames_test.moc"
