// Corvane's start: the one telemetry store, the main window, the event loop;
// with --connect a live session starts with the window, for stations that
// run unattended.
#include <QApplication>
#include <cstdio>

#include "model/telemetry_store.h"
#include "ui/form1.h"
#include "ui/live_session_controller.h"

namespace {

constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QString error;
    const auto connection = corvane::ParseConnectArguments(QApplication::arguments(), error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "corvane: %s\n", qPrintable(error));
        return kExitUsage;
    }
    static corvane::TelemetryStore store;
    corvane::Form1 form(store);
    form.show();
    if (connection) {
        form.Live().Start(*connection);
    }
    return QApplication::exec();
}
