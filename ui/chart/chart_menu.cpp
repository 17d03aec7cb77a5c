// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_menu.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "model/telemetry_store.h"
#include "runs/run_texts.h"
#include "ui/chart/channel_chart.h"
#include "ui/chart/chart_export.h"
#include "ui/chart/chart_selection.h"
#include "ui/common/status_captions.h"

namespace corvane {
namespace {

QAction* AddSeriesCheckBox(QMenu* menu, ChartSelection& selection, const QString& text,
                           const SeriesKey& key, const QString& name)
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

void AddChannelCheckBoxes(QMenu* menu, ChartSelection& selection)
{
    for (int c = 0; c < kChannelCount; ++c) {
        AddSeriesCheckBox(menu, selection, selection.ChannelCaption(c), SeriesKey::OfChannel(c),
                          QString("MnuChartChannel_%1").arg(c));
    }
}

void AddStatusMenu(QMenu* menu, ChartSelection& selection, int byte)
{
    QMenu* status = menu->addMenu(CaptionsOfStatusByte(byte).Title);
    status->setObjectName(QString("MnuChartStatus%1").arg(byte));
    for (int lamp = 0; lamp < kStatusLampCount; ++lamp) {
        const StatusBit bit{byte, lamp};
        AddSeriesCheckBox(status, selection, selection.StatusBitName(bit),
                          SeriesKey::OfStatusBit(bit),
                          QString("MnuChartStatus%1_%2").arg(byte).arg(lamp));
    }
}

QAction* AddCommand(QMenu* menu, const QString& text, const QString& name,
                    const std::function<void()>& command)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, menu, command);
    return action;
}

// An export that cannot write its file says so.
void Export(const CannotWriteReport& cannotWrite, ChartSelection& selection, const QString& caption,
            const QStringList& filters, const std::function<bool(const QString&)>& save)
{
    const QString path = selection.ChooseExportFile(caption, filters);
    if (!path.isEmpty() && !save(path)) {
        cannotWrite(QFile::encodeName(path).toStdString());
    }
}

void AddViewAndExportCommands(QMenu* menu, const CannotWriteReport& cannotWrite,
                              ChartSelection& selection)
{
    ChannelChart& chart = selection.Chart();
    menu->addSeparator();
    AddCommand(menu, "Fit &All", "MnuChartFitAll", [&chart] { chart.FitAll(); });
    AddCommand(menu, "Fit &Y", "MnuChartFitY", [&chart] { chart.FitY(); });
    menu->addSeparator();
    AddCommand(menu, "Export &Picture...", "MnuChartExportPicture",
               [cannotWrite, &selection, &chart] {
                   Export(cannotWrite, selection, "Export Chart",
                          {"PNG picture (*.png)", "SVG drawing (*.svg)", "PDF document (*.pdf)"},
                          [&chart](const QString& path) { return SaveChartPicture(chart, path); });
               });
    AddCommand(menu, "Export &CSV...", "MnuChartExportCsv", [cannotWrite, &selection, &chart] {
        Export(cannotWrite, selection, "Export Shown Points", {"CSV table (*.csv)"},
               [&chart](const QString& path) { return SaveShownPointsCsv(chart, path); });
    });
}

// The suffix a filter such as "PNG picture (*.png)" names, without the dot.
QString FilterSuffix(const QString& filter)
{
    const qsizetype star = filter.lastIndexOf("*.");
    return star < 0 ? QString() : filter.mid(star + 2).chopped(1);
}

}  // namespace

QString ChooseExportFile(QWidget* parent, const QString& caption, const QStringList& filters)
{
    QString chosenFilter = filters.value(0);
    QString path =
        QFileDialog::getSaveFileName(parent, caption, QString(), filters.join(";;"), &chosenFilter);
    if (path.isEmpty()) {
        return path;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const QString& filter : filters) {
        if (FilterSuffix(filter) == suffix) {
            return path;
        }
    }
    return path + "." + FilterSuffix(chosenFilter);
}

QMenu* BuildChartMenu(QMenuBar& bar, ChartSelection& selection, CannotWriteReport cannotWrite)
{
    QMenu* menu = bar.addMenu("&Chart");
    menu->setObjectName("MnuChart");
    AddChannelCheckBoxes(menu, selection);
    menu->addSeparator();
    AddSeriesCheckBox(menu, selection, "EDAC", SeriesKey::OfEdac(), "MnuChartEdac");
    AddStatusMenu(menu, selection, 1);
    AddStatusMenu(menu, selection, 2);
    menu->addSeparator();
    QAction* timeAxis = menu->addAction("&Time Axis (UTC)");
    timeAxis->setObjectName("MnuChartTimeAxis");
    timeAxis->setCheckable(true);
    ChannelChart& chart = selection.Chart();
    QObject::connect(timeAxis, &QAction::toggled, &chart, [&chart](bool on) {
        chart.SetScale(on ? ChartScale::Time : ChartScale::Samples);
    });
    AddViewAndExportCommands(menu, cannotWrite, selection);
    return menu;
}

}  // namespace corvane
