// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-screenshot: opens the real main window, decodes a log through its
// "Open" command with "Write TLM File" off, and saves a PNG of the window.
// A relative LOG path is shown as given.
//
// usage: corvane-screenshot [--add CHANNEL]... [--time] [--archive FILE] LOG OUTPUT.png
//                           [RECORD [CHANNEL]]
//
// --add checks a channel in the "Chart" menu, --time its time axis;
// --archive takes the picture of the Archive window on FILE instead.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>

#include "model/telemetry_store.h"
#include "output/settings_file.h"
#include "runs/run_texts.h"
#include "ui/archive/archive_window.h"
#include "ui/common/user_settings.h"
#include "ui_test_support.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;

// The window keeps its settings file in the current directory and its
// recent logs and placement in Qt's settings store; the picture is taken
// from a scratch directory holding the default call sign and the store, so
// no user's settings are read or changed.
bool EnterScratchDirectory(const QTemporaryDir& scratch)
{
    QFile settings(scratch.filePath(corvane::kSettingsFileName));
    if (!settings.open(QIODevice::WriteOnly) ||
        settings.write(QByteArray(corvane::kDefaultCallSign) + "\r\n") < 0) {
        return false;
    }
    settings.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.path() + "/data"));
    qputenv("XDG_STATE_HOME", QFile::encodeName(scratch.path() + "/state"));
    qunsetenv("CORVANE_ARCHIVE");
    return QDir::setCurrent(scratch.path());
}

// The window shows the log's path as it was chosen. A relative path is kept
// relative: the log is copied to the same place under the scratch
// directory, so the picture shows no path of the machine it was made on.
QString PathToOpen(const QString& given, const QTemporaryDir& scratch)
{
    const QString relative = QDir::cleanPath(given);
    if (QFileInfo(given).isAbsolute() || relative.startsWith("..")) {
        return QFileInfo(given).absoluteFilePath();
    }
    const QString copy = scratch.filePath(relative);
    if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(given, copy)) {
        return QFileInfo(given).absoluteFilePath();
    }
    return relative;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments();
    QStringList chartActions;
    QString archive;
    while (arguments.size() > 2 && arguments[1].startsWith("--")) {
        if (arguments[1] == "--time") {
            chartActions.append("MnuChartTimeAxis");
        } else if (arguments[1] == "--add" && arguments.size() > 3) {
            chartActions.append("MnuChartChannel_" + arguments.takeAt(2));
        } else if (arguments[1] == "--chart" && arguments.size() > 3) {
            chartActions.append(arguments.takeAt(2));
        } else if (arguments[1] == "--archive" && arguments.size() > 3) {
            archive = QFileInfo(arguments.takeAt(2)).absoluteFilePath();
        } else {
            break;
        }
        arguments.removeAt(1);
    }
    if (arguments.size() < 3 || arguments[1].startsWith("--")) {
        std::fputs(
            "usage: corvane-screenshot [--add CHANNEL]... [--chart ACTION]... [--time] "
            "[--archive FILE] LOG OUTPUT.png [RECORD [CHANNEL]]\n",
            stderr);
        return kUsageStatus;
    }
    const QString output = QFileInfo(arguments[2]).absoluteFilePath();
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fputs("corvane-screenshot: cannot prepare a scratch directory\n", stderr);
        return kFailureStatus;
    }
    const QString log = PathToOpen(arguments[1], scratch);
    if (!EnterScratchDirectory(scratch)) {
        std::fputs("corvane-screenshot: cannot prepare a scratch directory\n", stderr);
        return kFailureStatus;
    }

    // The log shown for the picture is no pass of the archive pictured.
    corvane::OpenUserSettings()->setValue(corvane::kKeepPassesKey, archive.isEmpty());
    static corvane::TelemetryStore store;
    corvane::Form1 form(store);
    form.show();
    form.findChild<QAction*>("WriteTLMFile")->setChecked(false);
    const corvane::RunResult& result = corvane::test::OpenByMenu(form, log);
    if (!result.IsComplete()) {
        std::fprintf(stderr, "corvane-screenshot: %s\n", OutcomeText(result).c_str());
        return kFailureStatus;
    }
    if (arguments.size() > 3) {
        form.findChild<QScrollBar*>("HScroll1")->setValue(arguments[3].toInt());
    }
    if (arguments.size() > 4) {
        const int channel = arguments[4].toInt() % corvane::kChannelCount;
        form.findChild<QRadioButton*>(QString("Option1_%1").arg(channel))->click();
    }
    for (const QString& name : chartActions) {
        if (auto* action = form.findChild<QAction*>(name)) {
            action->trigger();
        }
    }
    QWidget* pictured = &form;
    if (!archive.isEmpty()) {
        form.UseArchive(QFile::encodeName(archive).toStdString());
        form.findChild<QAction*>("MenuFileArchive")->trigger();
        pictured = form.Archive();
    }
    // The picture shows the window at rest, without a focus frame on any box.
    QApplication::processEvents();
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    QApplication::processEvents();
    if (!pictured->grab().save(output, "PNG")) {
        std::fprintf(stderr, "corvane-screenshot: cannot write %s\n", qPrintable(output));
        return kFailureStatus;
    }
    return 0;
}
