// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/archive/archive_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableView>
#include <QTimeZone>
#include <QVBoxLayout>
#include <set>

#include "archive/archive_location.h"
#include "ui/archive/archive_problem_text.h"
#include "ui/archive/pass_filter_proxy.h"
#include "ui/archive/pass_table_model.h"
#include "ui/archive/trend_chart.h"
#include "ui/common/cp1252_text.h"

namespace corvane {
namespace {

constexpr int kDefaultWidth = 1000;
constexpr int kDefaultHeight = 760;
constexpr int kChannelListWidth = 190;
constexpr int kRowPadding = 6;
// The EDAC row's index: the trend list has rows 0 to kEdacChannel, and the last of them is EDAC.
constexpr int kEdacChannel = kEdacLimitIndex;
// The channel the trend shows first, as the main chart does.
constexpr int kFirstTrendChannel = 1;
constexpr QRgb kProblemColour = 0xB00000;
// A date box's minimum date doubles as "no date". At that date the box shows kAnyDate, and
// DayStartMs gives no bound.
const QDate kNoDate(2000, 1, 1);
constexpr const char* kAnyDate = "any";
constexpr const char* kAllStations = "All stations";

QString ChooseArchiveFile(QWidget* parent, const QString& suggested)
{
    return QFileDialog::getOpenFileName(parent, "Open Archive", suggested,
                                        "Corvane Archives (*.sqlite);;All Files (*)");
}

QString ChooseExportFile(QWidget* parent, const QString& suggested)
{
    return QFileDialog::getSaveFileName(
        parent, "Export Trend", suggested,
        "PNG Pictures (*.png);;SVG Drawings (*.svg);;PDF Documents (*.pdf);;CSV Tables (*.csv)");
}

// Milliseconds since the epoch at UTC midnight, daysAfter days after the box's date. A "to" box on
// day D passes 1 and so gives the midnight that starts D + 1, taking in all of D. A box at kNoDate
// gives nullopt, meaning no bound on that side.
std::optional<std::int64_t> DayStartMs(const QDateEdit* box, int daysAfter)
{
    if (box->date() == kNoDate) {
        return std::nullopt;
    }
    return QDateTime(box->date().addDays(daysAfter), QTime(0, 0), QTimeZone::utc())
        .toMSecsSinceEpoch();
}

// The box starts at its minimum date, so it shows "any" and filters nothing until a date is
// picked.
QDateEdit* DateBox(const char* name, const char* tip)
{
    auto* box = new QDateEdit;
    box->setObjectName(name);
    box->setDisplayFormat("yyyy-MM-dd");
    box->setMinimumDate(kNoDate);
    box->setSpecialValueText(kAnyDate);
    box->setDate(kNoDate);
    box->setCalendarPopup(true);
    box->setToolTip(tip);
    return box;
}

}  // namespace

// chooseExport_ is the member OnExport asks for a path, set here to the real save dialog.
// definition_ starts as the built-in definition until SetDefinition replaces it.
ArchiveWindow::ArchiveWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), definition_(BuiltInDefinition()), chooseExport_(ChooseExportFile)
{
    setObjectName("ArchiveWindow");
    setWindowTitle("Archive");
    // Closing the window deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kDefaultWidth, kDefaultHeight);
    auto* layout = new QVBoxLayout(this);
    BuildLocationRow();
    BuildFilterRow();

    // The table shows the proxy, so sorting and filtering act on the proxy while the model keeps
    // every pass read.
    model_ = new PassTableModel(this);
    proxy_ = new PassFilterProxy(this);
    proxy_->setSourceModel(model_);
    table_ = new QTableView;
    table_->setObjectName("ArchivePasses");
    table_->setModel(proxy_);
    table_->setSortingEnabled(true);
    table_->sortByColumn(PassTableModel::Start, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + kRowPadding);
    table_->setWordWrap(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    connect(table_, &QTableView::doubleClicked, this, &ArchiveWindow::OnDoubleClick);

    auto* trendPanel = new QWidget;
    // BuildTrendPanel ends in SetDefinition. At this point archive_ is still empty, so that call
    // only names the channel rows and reads no trend.
    BuildTrendPanel(trendPanel);
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(table_);
    splitter->addWidget(trendPanel);
    // Extra height goes to the trend panel, not the table.
    splitter->setStretchFactor(1, 1);

    // The row widget is reached through locationBox_'s parent, which the row's layout set when it
    // took the box. from_ reaches its row the same way.
    layout->addWidget(locationBox_->parentWidget());
    // problem_ is created in BuildLocationRow but belongs to no row; it sits here below the
    // location row.
    layout->addWidget(problem_);
    layout->addWidget(from_->parentWidget());
    layout->addWidget(splitter, 1);
}

ArchiveWindow::~ArchiveWindow() = default;

void ArchiveWindow::BuildLocationRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    locationBox_ = new QLineEdit;
    locationBox_->setObjectName("ArchiveLocation");
    locationBox_->setToolTip(
        "The archive: a file, or a PostgreSQL server's postgresql:// address; Enter reads the "
        "one typed here");
    connect(locationBox_, &QLineEdit::returnPressed, this, &ArchiveWindow::OnLocationEntered);
    auto* choose = new QPushButton("&Open...");
    choose->setObjectName("ArchiveChoose");
    connect(choose, &QPushButton::clicked, this, &ArchiveWindow::OnChoose);
    layout->addWidget(new QLabel("Archive:"));
    layout->addWidget(locationBox_, 1);
    layout->addWidget(choose);
    problem_ = new QLabel;
    problem_->setObjectName("ArchiveProblem");
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QString("color: %1").arg(QColor::fromRgb(kProblemColour).name()));
    // Stays hidden until ShowProblem gets non-empty text.
    problem_->hide();
}

void ArchiveWindow::BuildFilterRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    from_ = DateBox("ArchiveFrom", "Passes from the start of this day (UTC) on");
    to_ = DateBox("ArchiveTo", "Passes up to the end of this day (UTC)");
    station_ = new QComboBox;
    station_->setObjectName("ArchiveStation");
    redOnly_ = new QCheckBox("With &red events");
    redOnly_->setObjectName("ArchiveRedOnly");
    count_ = new QLabel;
    count_->setObjectName("ArchiveCount");
    layout->addWidget(new QLabel("From:"));
    layout->addWidget(from_);
    layout->addWidget(new QLabel("To:"));
    layout->addWidget(to_);
    layout->addWidget(new QLabel("Station:"));
    layout->addWidget(station_);
    layout->addWidget(redOnly_);
    layout->addStretch(1);
    layout->addWidget(count_);
    // A date change refilters the table and rereads the trend, whose range comes only from the
    // dates. A station or red-only change touches only the table filter.
    connect(from_, &QDateEdit::dateChanged, this, [this] {
        ApplyFilters();
        ReadTrend(true);
    });
    connect(to_, &QDateEdit::dateChanged, this, [this] {
        ApplyFilters();
        ReadTrend(true);
    });
    connect(station_, &QComboBox::currentIndexChanged, this, &ArchiveWindow::ApplyFilters);
    connect(redOnly_, &QCheckBox::toggled, this, &ArchiveWindow::ApplyFilters);
}

void ArchiveWindow::BuildTrendPanel(QWidget* panel)
{
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* side = new QVBoxLayout;
    channels_ = new QListWidget;
    channels_->setObjectName("TrendChannels");
    channels_->setMaximumWidth(kChannelListWidth);
    for (int c = 0; c <= kEdacChannel; ++c) {
        auto* item = new QListWidgetItem(channels_);
        // Each row keeps its channel number in UserRole, and ReadTrend reads the channel from
        // there. Only kFirstTrendChannel starts ticked.
        item->setData(Qt::UserRole, c);
        item->setCheckState(c == kFirstTrendChannel ? Qt::Checked : Qt::Unchecked);
    }
    // itemChanged also fires when an item's text changes; SetDefinition blocks it while renaming
    // so renaming does not read the trend once per row.
    connect(channels_, &QListWidget::itemChanged, this, [this] { ReadTrend(false); });
    auto* exportButton = new QPushButton("&Export...");
    exportButton->setObjectName("TrendExport");
    connect(exportButton, &QPushButton::clicked, this, &ArchiveWindow::OnExport);
    side->addWidget(channels_, 1);
    side->addWidget(exportButton);
    auto* main = new QVBoxLayout;
    chart_ = new TrendChart;
    chart_->setObjectName("TrendChart");
    readout_ = new QLabel;
    readout_->setObjectName("TrendReadout");
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    main->addWidget(chart_, 1);
    main->addWidget(readout_);
    layout->addLayout(side);
    layout->addLayout(main, 1);
    connect(chart_, &TrendChart::ReadoutChanged, readout_, &QLabel::setText);
    connect(chart_, &TrendChart::BucketClicked, this, &ArchiveWindow::SelectPasses);
    SetDefinition(definition_);
}

void ArchiveWindow::SetDefinition(const SpacecraftDefinition& definition)
{
    definition_ = definition;
    // Blocks itemChanged while the rows are renamed; the single ReadTrend below replaces the reads
    // those signals would cause.
    const QSignalBlocker quiet(channels_);
    for (int c = 0; c <= kEdacChannel; ++c) {
        channels_->item(c)->setText(
            c == kEdacChannel
                ? QString("EDAC")
                : FromCp1252(definition_.Channels[static_cast<std::size_t>(c)].Name).trimmed());
    }
    // An open archive's series are reread so they take the new names, units and limits.
    if (archive_) {
        ReadTrend(false);
    }
}

bool ArchiveWindow::OpenArchive(const std::string& location)
{
    // The full location is kept for error texts and Reload, while the box shows ShownLocation's
    // form of it.
    location_ = location;
    locationBox_->setText(QFile::decodeName(ShownLocation(location).c_str()));
    // Cleared first so a failed open leaves no archive, which makes Reload try to open again.
    archive_.reset();
    try {
        archive_ = OpenPassArchive(location, /*readOnly=*/true);
    } catch (const ArchiveError& failure) {
        ShowProblem(ArchiveProblemText(location_, failure));
        // On failure, the table, the chart's passes and its series are emptied so nothing from an
        // earlier archive stays on show. The false return keeps callers from emitting
        // ArchiveChosen.
        model_->SetPasses({});
        chart_->SetPasses({});
        chart_->SetSeries({}, true);
        ShowCount();
        return false;
    }
    // A successful open clears any earlier problem text.
    ShowProblem({});
    ReadPasses();
    // Columns are sized to the new passes only on open; Reload keeps the widths the user has.
    table_->resizeColumnsToContents();
    ReadTrend(true);
    return true;
}

void ArchiveWindow::Reload()
{
    // With no archive (the last open failed), Reload retries opening the same location.
    if (!archive_) {
        OpenArchive(location_);
        return;
    }
    ReadPasses();
    ReadTrend(false);
}

QString ArchiveWindow::Problem() const
{
    // Returns the text only while it is shown, since a hidden label may still hold old text.
    return problem_->isVisible() ? problem_->text() : QString();
}

void ArchiveWindow::ShowProblem(const QString& text)
{
    problem_->setText(text);
    problem_->setVisible(!text.isEmpty());
}

void ArchiveWindow::ReadPasses()
{
    try {
        // An empty query reads every pass. On failure the table is emptied, and the chart still
        // takes the model's passes, so the two stay alike.
        model_->SetPasses(archive_->Passes({}));
    } catch (const ArchiveError& failure) {
        ShowProblem(ArchiveProblemText(location_, failure));
        model_->SetPasses({});
    }
    chart_->SetPasses(model_->Passes());
    RefillStations();
    ShowCount();
}

// Each ticked channel in each bucketing, over the date range.
void ArchiveWindow::ReadTrend(bool showAll)
{
    if (!archive_) {
        return;
    }
    // Either end is nullopt while its box shows "any".
    UtcRange range{DayStartMs(from_, 0), DayStartMs(to_, 1)};
    std::vector<TrendSeries> series;
    try {
        for (int row = 0; row < channels_->count(); ++row) {
            const QListWidgetItem* item = channels_->item(row);
            if (item->checkState() != Qt::Checked) {
                continue;
            }
            TrendSeries one;
            one.Channel = item->data(Qt::UserRole).toInt();
            one.Name = item->text();
            const bool edac = one.Channel == kEdacChannel;
            // k = 0 only keeps the index in range for the EDAC row; neither use below reads
            // Channels for it.
            const auto k = static_cast<std::size_t>(edac ? 0 : one.Channel);
            one.Unit = edac ? QString() : FromCp1252(definition_.Channels[k].Unit).trimmed();
            one.Limit = edac ? definition_.EdacLimit : definition_.Channels[k].Limit;
            for (const TrendBucket by : {TrendBucket::Pass, TrendBucket::Day, TrendBucket::Week}) {
                // Each bucketing's result is stored at its enumerator's value in Buckets.
                one.Buckets[static_cast<std::size_t>(by)] =
                    archive_->Trend({one.Channel, by, range});
            }
            series.push_back(std::move(one));
        }
    } catch (const ArchiveError& failure) {
        ShowProblem(ArchiveProblemText(location_, failure));
    }
    chart_->SetSeries(std::move(series), showAll);
}

void ArchiveWindow::RefillStations()
{
    // Index 0 is kAllStations, so a chosen station is remembered only when it is a real one.
    const QString chosen = station_->currentIndex() > 0 ? station_->currentText() : QString();
    std::set<std::string> stations;
    for (const PassRow& pass : model_->Passes()) {
        stations.insert(pass.Station);
    }
    const QSignalBlocker quiet(station_);
    station_->clear();
    station_->addItem(kAllStations);
    for (const std::string& station : stations) {
        station_->addItem(QString::fromStdString(station));
    }
    // findText gives -1 when the remembered station is gone, and max turns that into 0, "All
    // stations". Signals are blocked, so ApplyFilters is called next by hand.
    station_->setCurrentIndex(std::max(0, station_->findText(chosen)));
    ApplyFilters();
}

void ArchiveWindow::ApplyFilters()
{
    PassShown shown;
    shown.FromMs = DayStartMs(from_, 0);
    shown.ToMs = DayStartMs(to_, 1);
    if (station_->currentIndex() > 0) {
        // The station filter is set only when a real station is chosen, not "All stations".
        shown.Station = station_->currentText().toStdString();
    }
    shown.RedOnly = redOnly_->isChecked();
    proxy_->SetFilter(shown);
    ShowCount();
}

void ArchiveWindow::ShowCount()
{
    // Rows the filter lets through out of all rows read, such as "3 of 10 passes".
    count_->setText(QString("%1 of %2 passes").arg(proxy_->rowCount()).arg(model_->rowCount()));
}

std::vector<std::int64_t> ArchiveWindow::ShownPasses() const
{
    std::vector<std::int64_t> passes;
    for (int row = 0; row < proxy_->rowCount(); ++row) {
        // Pass ids of the filtered rows in the proxy's current sort order, read through
        // kPassIdRole in column 0.
        passes.push_back(proxy_->index(row, 0).data(PassTableModel::kPassIdRole).value<qint64>());
    }
    return passes;
}

void ArchiveWindow::OnDoubleClick(const QModelIndex& index)
{
    if (index.isValid()) {
        // Emits the pass id read through kPassIdRole from the cell that was double-clicked.
        emit PassChosen(index.data(PassTableModel::kPassIdRole).value<qint64>());
    }
}

void ArchiveWindow::SelectPasses(const QList<qint64>& passes)
{
    QItemSelection selection;
    for (int row = 0; row < proxy_->rowCount(); ++row) {
        const QModelIndex index = proxy_->index(row, 0);
        if (passes.contains(index.data(PassTableModel::kPassIdRole).value<qint64>())) {
            // Whole rows are selected, column 0 to the last. Passes the filter hides have no proxy
            // row and are skipped.
            selection.select(index, proxy_->index(row, PassTableModel::kColumnCount - 1));
        }
    }
    // ClearAndSelect replaces any earlier selection, so an empty bucket clears it.
    table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!selection.isEmpty()) {
        table_->scrollTo(selection.indexes().front());
    }
}

void ArchiveWindow::OnLocationEntered()
{
    const std::string location = QFile::encodeName(locationBox_->text()).toStdString();
    if (OpenArchive(location)) {
        // OpenArchive has just rewritten the box with ShownLocation, so the text emitted is the
        // shown form, not the typed one.
        emit ArchiveChosen(locationBox_->text());
    }
}

void ArchiveWindow::OnChoose()
{
    const QString path = ChooseArchiveFile(this, locationBox_->text());
    // A cancelled dialog returns an empty path and changes nothing.
    if (path.isEmpty()) {
        return;
    }
    if (OpenArchive(QFile::encodeName(path).toStdString())) {
        emit ArchiveChosen(path);
    }
}

void ArchiveWindow::OnExport()
{
    const QString path = chooseExport_(this, "trend.png");
    if (path.isEmpty()) {
        return;
    }
    bool saved = false;
    // A .csv name in any letter case gets the bucket table through QSaveFile, which replaces the
    // target only on commit, so a failed write leaves any older file in place. Every other name
    // goes to SavePicture.
    if (path.endsWith(".csv", Qt::CaseInsensitive)) {
        QSaveFile file(path);
        saved = file.open(QIODevice::WriteOnly) && file.write(chart_->BucketsCsv()) >= 0 &&
                file.commit();
    } else {
        saved = chart_->SavePicture(path);
    }
    if (!saved) {
        ShowProblem(QString("The trend could not be written to %1.").arg(path));
    }
}

}  // namespace corvane
