// SPDX-License-Identifier: GPL-3.0-or-later
// ChartSelection: which series the main window's chart shows, and their
// data from the telemetry store.
//
// The option buttons chart one channel, which leads the legend; the "Chart"
// menu (or Ctrl+click on an option button) adds or removes a channel, the
// EDAC count or a status bit beside it. The selection outlives runs: after a
// run, or as samples arrive, Refresh() takes every shown series afresh from
// the store.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "model/channel_table.h"
#include "ui/chart/chart_series.h"
#include "ui/common/status_captions.h"

QT_BEGIN_NAMESPACE
class QRadioButton;
QT_END_NAMESPACE

namespace corvane {

class ChannelChart;
struct TelemetryStore;

inline constexpr int kStatusBitCount = kStatusByteCount * kStatusLampCount;

class ChartSelection : public QObject {
    Q_OBJECT
public:
    // Asks for the file an export goes to, offering these "Name (*.ext)"
    // filters and `suggested` (none when empty); an empty text when the user
    // cancels. `chosenFilter` comes with the first filter and is left with
    // the one the user picked.
    using ExportFileChooser =
        std::function<QString(QWidget* parent, const QString& caption, const QStringList& filters,
                              const QString& suggested, QString* chosenFilter)>;

    // Charts into `chart`; the option buttons pick the leading channel and
    // a Ctrl+click on one adds or removes its channel.
    ChartSelection(ChannelChart& chart, const std::array<QRadioButton*, kChannelCount>& options,
                   const TelemetryStore& store, QObject* parent);

    // The channel the option buttons chart; it replaces the one they charted
    // before, unless that one was added on its own.
    void ShowPrimary(int channel);
    void SetShown(const SeriesKey& key, bool shown);
    bool IsShown(const SeriesKey& key) const;
    void Refresh();
    // The store's definition names the channels and bits anew: the shown
    // series and the menu take the new names.
    void Rename();

    // A channel's name without its padding, and its unit in brackets.
    QString ChannelCaption(int channel) const;
    // The series a status bit is charted as: its lamp caption, told apart
    // by its status byte and bit where captions repeat.
    QString StatusBitName(StatusBit bit) const;
    static StatusBit StatusBitAt(int index) { return {index / 8 + 1, index % 8}; }

    ChannelChart& Chart() const { return chart_; }

    void SetExportFileChooser(ExportFileChooser chooser) { chooser_ = std::move(chooser); }
    QString ChooseExportFile(const QString& caption, const QStringList& filters,
                             const QString& suggested, QString* chosenFilter) const;

signals:
    void ShownChanged();
    void NamesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NameStatusBits();
    ChartSeries Build(const SeriesKey& key) const;
    bool PrimaryLeads() const;
    int OptionIndex(const QObject* object) const;

    std::array<QRadioButton*, kChannelCount> options_;
    const TelemetryStore& store_;
    ChannelChart& chart_;
    std::array<QString, kStatusBitCount> bitNames_;
    std::vector<SeriesKey> shown_;  // in legend order
    std::vector<SeriesKey> added_;  // shown on their own, not by the option buttons
    int primary_ = -1;
    ExportFileChooser chooser_;
};

// The save dialog.
QString ChooseExportFile(QWidget* parent, const QString& caption, const QStringList& filters,
                         const QString& suggested, QString* chosenFilter);

}  // namespace corvane
