// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_menu.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <algorithm>

#include "model/telemetry_store.h"
#include "runs/run_texts.h"
#include "ui/chart/channel_chart.h"
#include "ui/chart/chart_export.h"
#include "ui/chart/chart_selection.h"
#include "ui/common/file_names.h"
#include "ui/common/status_captions.h"
#include "ui/common/user_settings.h"

namespace corvane {
namespace {

// Where the operator's choice of limit lines is kept in the settings store.
constexpr const char* kLimitLinesKey = "chartLimitLines";

// The check box takes its text from `textOf` again whenever the
// definition renames the series.
QAction* AddSeriesCheckBox(QMenu* menu, ChartSelection& selection,
                           const std::function<QString()>& textOf, const SeriesKey& key,
                           const QString& name)
{
    // The text is taken once here, and the NamesChanged connection below keeps it current; the box
    // starts unchecked until ShownChanged next fires.
    QAction* action = menu->addAction(textOf());
    action->setObjectName(name);
    action->setCheckable(true);
    // triggered comes from the user's click, while setChecked in the write-back below does not
    // emit it, so the two connections do not feed each other.
    QObject::connect(action, &QAction::triggered, &selection,
                     [&selection, key](bool checked) { selection.SetShown(key, checked); });
    // Every check box is set again on each ShownChanged, so changes made through the option
    // buttons show in the menu too; with the action as context, the connection ends when the
    // action is destroyed.
    QObject::connect(&selection, &ChartSelection::ShownChanged, action,
                     [&selection, action, key] { action->setChecked(selection.IsShown(key)); });
    QObject::connect(&selection, &ChartSelection::NamesChanged, action,
                     [action, textOf] { action->setText(textOf()); });
    return action;
}

// One check box per channel, named by the channel's index; its caption is read anew from the store
// whenever the names change.
void AddChannelCheckBoxes(QMenu* menu, ChartSelection& selection)
{
    for (int c = 0; c < kChannelCount; ++c) {
        AddSeriesCheckBox(
            menu, selection, [&selection, c] { return selection.ChannelCaption(c); },
            SeriesKey::OfChannel(c), QString("MnuChartChannel_%1").arg(c));
    }
}

// A submenu titled with the byte's captions, holding one check box per lamp of that status byte.
void AddStatusMenu(QMenu* menu, ChartSelection& selection, int byte)
{
    QMenu* status = menu->addMenu(CaptionsOfStatusByte(byte).Title);
    status->setObjectName(QString("MnuChartStatus%1").arg(byte));
    for (int lamp = 0; lamp < kStatusLampCount; ++lamp) {
        const StatusBit bit{byte, lamp};
        AddSeriesCheckBox(
            status, selection, [&selection, bit] { return selection.StatusBitName(bit); },
            SeriesKey::OfStatusBit(bit), QString("MnuChartStatus%1_%2").arg(byte).arg(lamp));
    }
}

QAction* AddCommand(QMenu* menu, const QString& text, const QString& name,
                    const std::function<void()>& command)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    // With the menu as context, the command is disconnected once the menu is destroyed.
    QObject::connect(action, &QAction::triggered, menu, command);
    return action;
}

// The suffix a filter such as "PNG picture (*.png)" names, without the dot.
QString FilterSuffix(const QString& filter)
{
    // For "PNG picture (*.png)", "*." sits at 13, mid(15) gives "png)" and chopped(1) drops the
    // parenthesis, leaving "png"; a filter without "*." gives an empty suffix.
    const qsizetype star = filter.lastIndexOf("*.");
    return star < 0 ? QString() : filter.mid(star + 2).chopped(1);
}

// ".png, .svg or .pdf"
QString SuffixList(const QStringList& filters)
{
    QStringList suffixes;
    for (const QString& filter : filters) {
        suffixes << "." + FilterSuffix(filter);
    }
    // Expects at least one filter. One gives just its suffix, ".csv"; three give ".png, .svg or
    // .pdf".
    const QString last = suffixes.takeLast();
    return suffixes.isEmpty() ? last : suffixes.join(", ") + " or " + last;
}

bool OffersSuffix(const QStringList& filters, const QString& suffix)
{
    return std::any_of(filters.begin(), filters.end(), [&suffix](const QString& filter) {
        // Case is ignored, so "PASS.PNG" counts as a PNG name.
        return FilterSuffix(filter).compare(suffix, Qt::CaseInsensitive) == 0;
    });
}

// What an export asks for and how it writes its file.
struct ExportKind {
    QString Caption;
    QStringList Filters;
    // The suffix chooses the format the file is written in, so a name must
    // end in one of the offered suffixes.
    bool SuffixChoosesFormat = false;
    // Returns false when the file could not be written.
    std::function<bool(const QString& path)> Save;
};

// A box rather than a word in the address box: the user has just named the
// file and learns at once why none appears.
void RefuseSuffix(QWidget* parent, const ExportKind& kind, const QString& path)
{
    // open() shows the box window-modal and returns at once, and WA_DeleteOnClose frees it when
    // the user closes it, so Export returns without waiting.
    auto* box = new QMessageBox(QMessageBox::Warning, kind.Caption,
                                QString("%1 was not saved: the name must end in %2.")
                                    .arg(QFileInfo(path).fileName(), SuffixList(kind.Filters)),
                                QMessageBox::Ok, parent);
    box->setObjectName("ExportSuffixRefused");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// The dialog suggests the log's name with the first filter's suffix; a name
// without a suffix takes the chosen filter's. An export that cannot write
// its file says so.
void Export(const ChartExportContext& context, ChartSelection& selection, const ExportKind& kind)
{
    // value(0) gives an empty string rather than failing on an empty list. chosenFilter starts at
    // the first filter, and the dialog writes the user's pick back into it.
    const QString firstSuffix = FilterSuffix(kind.Filters.value(0));
    QString chosenFilter = kind.Filters.value(0);
    QString path = selection.ChooseExportFile(
        kind.Caption, kind.Filters, BesideTheLog(context.CurrentLog(), firstSuffix), &chosenFilter);
    // An empty path means the dialog was cancelled or there was no chooser; nothing is written.
    if (path.isEmpty()) {
        return;
    }
    const QString suffix = QFileInfo(path).suffix();
    // QFileInfo takes the text after the last dot: "pass3" with the SVG filter becomes
    // "pass3.svg". The CSV kind keeps any suffix, since SuffixChoosesFormat is false there.
    if (suffix.isEmpty()) {
        path += "." + FilterSuffix(chosenFilter);
    } else if (kind.SuffixChoosesFormat && !OffersSuffix(kind.Filters, suffix)) {
        RefuseSuffix(selection.Chart().window(), kind, path);
        return;
    }
    if (!kind.Save(path)) {
        // The context speaks file-system paths, so the path is turned back into the local 8-bit
        // encoding.
        context.CannotWrite(QFile::encodeName(path).toStdString());
    }
}

void AddLimitLinesToggle(QMenu* menu, ChannelChart& chart)
{
    QAction* lines = menu->addAction("&Limit Lines");
    lines->setObjectName("MnuLimitLines");
    lines->setCheckable(true);
    // The setting defaults to on when it was never stored. It is applied before the toggled
    // connection exists, so starting up does not write it back.
    lines->setChecked(OpenUserSettings()->value(kLimitLinesKey, true).toBool());
    chart.SetLimitLinesShown(lines->isChecked());
    // toggled fires on every change of the check state, and each change is stored for the next
    // start.
    QObject::connect(lines, &QAction::toggled, &chart, [&chart](bool on) {
        chart.SetLimitLinesShown(on);
        OpenUserSettings()->setValue(kLimitLinesKey, on);
    });
}

void AddViewAndExportCommands(QMenu* menu, const ChartExportContext& context,
                              ChartSelection& selection)
{
    ChannelChart& chart = selection.Chart();
    menu->addSeparator();
    AddCommand(menu, "Fit &All", "MnuChartFitAll", [&chart] { chart.FitAll(); });
    AddCommand(menu, "Fit &Y", "MnuChartFitY", [&chart] { chart.FitY(); });
    menu->addSeparator();
    const ExportKind picture{
        .Caption = "Export Chart",
        .Filters = {"PNG picture (*.png)", "SVG drawing (*.svg)", "PDF document (*.pdf)"},
        .SuffixChoosesFormat = true,
        .Save = [context, &chart](const QString& path) {
            // CurrentLog is called at save time, so the title names the log open at that moment,
            // not when the menu was built.
            return SaveChartPicture(chart, path, FromFileSystem(context.CurrentLog()));
        }};
    const ExportKind csv{
        .Caption = "Export Shown Points",
        .Filters = {"CSV table (*.csv)"},
        .Save = [&chart](const QString& path) { return SaveShownPointsCsv(chart, path); }};
    // Each command holds its own copies of the context and ExportKind, so they outlive this
    // function; chart and selection are held by reference and must outlive the menu.
    AddCommand(menu, "Export &Picture...", "MnuChartExportPicture",
               [context, &selection, picture] { Export(context, selection, picture); });
    AddCommand(menu, "Export &CSV...", "MnuChartExportCsv",
               [context, &selection, csv] { Export(context, selection, csv); });
}

}  // namespace

QString ChooseExportFile(QWidget* parent, const QString& caption, const QStringList& filters,
                         const QString& suggested, QString* chosenFilter)
{
    // Qt separates the filters with ";;".
    return QFileDialog::getSaveFileName(parent, caption, suggested, filters.join(";;"),
                                        chosenFilter);
}

QMenu* BuildChartMenu(QMenuBar& bar, ChartSelection& selection, ChartExportContext context)
{
    QMenu* menu = bar.addMenu("&Chart");
    menu->setObjectName("MnuChart");
    AddChannelCheckBoxes(menu, selection);
    menu->addSeparator();
    // The EDAC caption is fixed, so a rename leaves its text as it is.
    AddSeriesCheckBox(
        menu, selection, [] { return QString("EDAC"); }, SeriesKey::OfEdac(), "MnuChartEdac");
    // Status bytes are numbered from 1, as StatusBitName's index expects.
    AddStatusMenu(menu, selection, 1);
    AddStatusMenu(menu, selection, 2);
    menu->addSeparator();
    QAction* timeAxis = menu->addAction("&Time Axis (UTC)");
    timeAxis->setObjectName("MnuChartTimeAxis");
    timeAxis->setCheckable(true);
    ChannelChart& chart = selection.Chart();
    // The action starts unchecked; each toggle switches the chart between the time and the sample
    // scale.
    QObject::connect(timeAxis, &QAction::toggled, &chart, [&chart](bool on) {
        chart.SetScale(on ? ChartScale::Time : ChartScale::Samples);
    });
    AddLimitLinesToggle(menu, chart);
    AddViewAndExportCommands(menu, context, selection);
    return menu;
}

}  // namespace corvane
