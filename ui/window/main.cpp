// SPDX-License-Identifier: GPL-3.0-or-later
// Corvane's start: the command line, the one telemetry store, the main
// window, the event loop; with --connect a live session starts with the
// window, for stations that run unattended.
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTimer>
#include <iostream>

#include "model/telemetry_store.h"
#include "ui/common/file_names.h"
#include "ui/common/start_options.h"
#include "ui/live/live_session_controller.h"
#include "ui/window/form1.h"

namespace {

constexpr const char* kDesktopEntryName = "corvane";
constexpr const char* kIconName = "corvane";

std::vector<std::string> Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

// Help and version are answered before the toolkit starts, so they need no
// display. True when the program is done.
bool AnswerWithoutWindow(const corvane::StartOptions& options)
{
    using Action = corvane::StartOptions::Action;
    if (options.What == Action::PrintHelp) {
        std::cout << corvane::StartUsage();
        return true;
    }
    if (options.What == Action::PrintVersion) {
        std::cout << corvane::StartVersion();
        return true;
    }
    return false;
}

int UsageError(const std::string& error)
{
    std::cerr << "corvane: " << error << '\n' << corvane::StartUsage();
    return corvane::kStartUsageStatus;
}

}  // namespace

int main(int argc, char** argv)
{
    // Help, version and a usage error are answered before the toolkit
    // starts, so they need no display; the toolkit's own options are left to
    // it.
    const corvane::StartOptions early =
        corvane::ParseStartOptions(corvane::WithoutToolkitOptions(Arguments(argc, argv)));
    if (AnswerWithoutWindow(early)) {
        return 0;
    }
    if (early.What == corvane::StartOptions::Action::UsageError) {
        return UsageError(early.Error);
    }
    QApplication application(argc, argv);
    // The toolkit has taken its own options out of argv by now.
    const corvane::StartOptions options = corvane::ParseStartOptions(Arguments(argc, argv));
    if (options.What == corvane::StartOptions::Action::UsageError) {
        return UsageError(options.Error);
    }
    QString error;
    const auto connection = corvane::ParseConnectArguments(QApplication::arguments(), error);
    if (!error.isEmpty()) {
        return UsageError(error.toStdString());
    }
    QGuiApplication::setDesktopFileName(kDesktopEntryName);
    QApplication::setWindowIcon(QIcon::fromTheme(kIconName));

    static corvane::TelemetryStore store;
    corvane::Form1 form(store);
    if (options.Resync) {
        form.CheckResync();
    }
    if (!options.Archive.empty()) {
        form.UseArchive(options.Archive);
    }
    if (!options.Sids.empty()) {
        QStringList servers;
        for (const std::string& url : options.Sids) {
            servers << QString::fromStdString(url);
        }
        form.UseSidsServers(servers);
    }
    if (!options.OnLimit.empty()) {
        form.UseOnLimitProgram(QFile::decodeName(options.OnLimit.c_str()));
    }
    if (!options.Definition.empty()) {
        form.UseDefinition(options.Definition, false);
    }
    form.show();
    if (connection) {
        form.Live().Start(*connection);
    } else if (!options.Log.empty()) {
        // The log is decoded inside the event loop, so "Exit" during the run
        // ends the program as it does after "Open".
        const QString log = corvane::FromFileSystem(options.Log);
        QTimer::singleShot(0, &form, [&form, log] { form.OpenLog(log); });
    }
    return QApplication::exec();
}
