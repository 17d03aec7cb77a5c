/*
 * Builds the main window's "Chart" menu. It holds one checkable entry per channel, an EDAC entry,
 * a submenu per status byte with one entry per lamp, and a time-axis toggle. Each entry drives the
 * ChartSelection through SetShown. It then listens for ShownChanged and re-reads IsShown, so its
 * check mark also follows changes made by the option buttons or by Ctrl+click. Every action gets
 * an object name, so it can be found by name.
 */
#include "ui/chart_menu.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>

#include "model/telemetry_store.h"
#include "ui/channel_chart.h"
#include "ui/chart_selection.h"
#include "ui/form1.h"

namespace corvane {
namespace {

// A click sends the new check state to the selection. The check mark is then reset from IsShown
// after every ShownChanged. Because QAction::triggered fires only on user action, setChecked here
// does not loop back into SetShown. Using `action` as the context ends the second link when the
// action is destroyed.
QAction* AddSeriesCheckBox(QMenu* menu, ChartSelection& selection, const QString& text,
                           const QString& key, const QString& name)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, &selection,
                     [&selection, key](bool checked) { selection.SetShown(key, checked); });
    QObject::connect(&selection, &ChartSelection::ShownChanged, action,
                     [&selection, action, key] { action->setChecked(selection.IsShown(key)); });
    return action;
}

// Captions are read once, at build time. Object names run MnuChartChannel_0 up to kChannelCount -
// 1.
void AddChannelCheckBoxes(QMenu* menu, ChartSelection& selection)
{
    for (int c = 0; c < kChannelCount; ++c) {
        AddSeriesCheckBox(menu, selection, selection.ChannelCaption(c), ChannelSeriesKey(c),
                          QString("MnuChartChannel_%1").arg(c));
    }
}

// The submenu takes its title from the group box that shows the same status byte on the window.
// `byte` (1 or 2) becomes StatusBit::Byte.
void AddStatusMenu(QMenu* menu, ChartSelection& selection, const QGroupBox* frame, int byte)
{
    QMenu* status = menu->addMenu(frame->title());
    status->setObjectName(QString("MnuChartStatus%1").arg(byte));
    for (int lamp = 0; lamp < kStatusLampCount; ++lamp) {
        const StatusBit bit{byte, lamp};
        AddSeriesCheckBox(status, selection, selection.StatusBitName(bit), StatusBitSeriesKey(bit),
                          QString("MnuChartStatus%1_%2").arg(byte).arg(lamp));
    }
}

}  // namespace

QMenu* BuildChartMenu(Form1& form, ChartSelection& selection)
{
    QMenu* menu = form.menuBar()->addMenu("&Chart");
    menu->setObjectName("MnuChart");
    AddChannelCheckBoxes(menu, selection);
    menu->addSeparator();
    AddSeriesCheckBox(menu, selection, "EDAC", EdacSeriesKey(), "MnuChartEdac");
    AddStatusMenu(menu, selection, form.Frame3, 1);
    AddStatusMenu(menu, selection, form.Frame4, 2);
    menu->addSeparator();
    // This entry uses toggled rather than triggered, so a setChecked call from code also switches
    // the chart's scale.
    QAction* timeAxis = menu->addAction("&Time Axis (UTC)");
    timeAxis->setObjectName("MnuChartTimeAxis");
    timeAxis->setCheckable(true);
    ChannelChart& chart = selection.Chart();
    QObject::connect(timeAxis, &QAction::toggled, &chart, [&chart](bool on) {
        chart.SetScale(on ? ChartScale::Time : ChartScale::Samples);
    });
    return menu;
}

}  // namespace corvane
