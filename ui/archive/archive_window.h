// SPDX-License-Identifier: GPL-3.0-or-later
// The Archive window: the passes of the pass archive in a table, filtered
// by date range, station and "with red events" and sorted by any column,
// and their trend over weeks and months (trend_chart.h) for the channels
// ticked beside it. A double-click on a pass asks the main window to open
// it; a click on a bucket of the trend selects its passes. An archive that
// cannot be read is said in the window, which then shows no passes.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "archive/pass_archive.h"
#include "model/spacecraft_definition.h"

QT_BEGIN_NAMESPACE
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QModelIndex;
class QPushButton;
class QTableView;
QT_END_NAMESPACE

namespace corvane {

class PassFilterProxy;
class PassTableModel;
class TrendChart;

class ArchiveWindow : public QWidget {
    Q_OBJECT
public:
    // Asks the user for a file; an empty text when the user cancels.
    using PathChooser = std::function<QString(QWidget* parent, const QString& suggested)>;

    explicit ArchiveWindow(QWidget* parent = nullptr);
    ~ArchiveWindow() override;

    void SetExportChooser(PathChooser chooser) { chooseExport_ = std::move(chooser); }
    // The names, units and limits the trend is drawn with.
    void SetDefinition(const SpacecraftDefinition& definition);
    // Reads the archive at `location` (a file); false, with the problem in
    // view, when it cannot be read.
    bool OpenArchive(const std::string& location);
    // The archive has changed: its passes and trend are read again, the
    // zoom, sort and filters stay.
    void Reload();
    // The problem in view; empty when the archive is read.
    QString Problem() const;

    QTableView* PassTable() const { return table_; }
    TrendChart* Trend() const { return chart_; }
    // The passes of the table's rows as shown, top to bottom.
    std::vector<std::int64_t> ShownPasses() const;

signals:
    // The user asks for this pass in the main window.
    void PassChosen(qint64 pass);
    // The user chose another archive, which the window now shows.
    void ArchiveChosen(const QString& location);

private:
    void BuildLocationRow();
    void BuildFilterRow();
    void BuildTrendPanel(QWidget* panel);
    void ShowProblem(const QString& text);
    void ReadPasses();
    void ReadTrend(bool showAll);
    void RefillStations();
    void ApplyFilters();
    void ShowCount();
    void OnDoubleClick(const QModelIndex& index);
    void SelectPasses(const QList<qint64>& passes);
    void OnLocationEntered();
    void OnChoose();
    void OnExport();

    std::string location_;
    std::unique_ptr<PassArchive> archive_;
    SpacecraftDefinition definition_;
    PathChooser chooseExport_;

    QLineEdit* locationBox_ = nullptr;
    QLabel* problem_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QComboBox* station_ = nullptr;
    QCheckBox* redOnly_ = nullptr;
    QLabel* count_ = nullptr;
    PassTableModel* model_ = nullptr;
    PassFilterProxy* proxy_ = nullptr;
    QTableView* table_ = nullptr;
    QListWidget* channels_ = nullptr;
    TrendChart* chart_ = nullptr;
    QLabel* readout_ = nullptr;
};

}  // namespace corvane
