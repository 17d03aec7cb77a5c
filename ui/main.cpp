// Corvane's start: the one telemetry store, the main window, the event loop.
#include <QApplication>

#include "model/telemetry_store.h"
#include "ui/form1.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    static corvane::TelemetryStore store;
    corvane::Form1 form(store);
    form.show();
    return QApplication::exec();
}
