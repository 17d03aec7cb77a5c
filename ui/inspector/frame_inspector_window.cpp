// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/inspector/frame_inspector_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "decode/frame_index.h"
#include "model/telemetry_store.h"
#include "runs/frame_texts.h"
#include "ui/common/cp1252_text.h"
#include "ui/inspector/frame_dump_view.h"
#include "ui/inspector/frame_table_model.h"

namespace corvane {
namespace {

// Default window size; the constructor widens the window past this width when the columns need
// more room.
constexpr int kWindowWidth = 1160;
constexpr int kWindowHeight = 760;
// Relative heights of the table and the dump in the splitter: the table gets three parts of every
// five.
constexpr int kTableStretch = 3;
constexpr int kDumpStretch = 2;
// Default width of a column, which is also the floor under the width a column's title asks for.
constexpr int kColumnWidth = 56;
// Fixed width of the "Facts or reason" column. It does not depend on its title or its cells.
constexpr int kWideColumnWidth = 185;
// The time column fits a whole binary timestamp's text.
constexpr const char* kTimeSample = "Time 2008-03-28 12:34:56.000 UTC";
// Added to each sample text's measured width so that the text clears the cell's margins.
constexpr int kCellPadding = 16;
// Frame numbers and offsets of logs of gigabytes fit their columns, as
// does the highest record number.
constexpr const char* kNumberSample = "9999999999";
constexpr const char* kRecordSample = "32767";
// Room around the table in the window: the layout's margins, the table's
// frame and its vertical scroll bar.
constexpr int kTableSurround = 60;
// Pixel height of every row. The vertical header is set to fixed sections, so no row is measured.
constexpr int kRowHeight = 22;
// The verdict filter's items carry the fact bit, or this plus the reason.
constexpr int kReasonItem = 0x100;

}  // namespace

// Every child is parented to the window, so Qt deletes the model and widgets along with it.
FrameInspectorWindow::FrameInspectorWindow(const FrameIndex& index, const TelemetryStore& store,
                                           QWidget* parent)
    : QWidget(parent, Qt::Window),
      index_(index),
      model_(new FrameTableModel(index, store, this)),
      counts_(new QLabel(this)),
      verdictFilter_(new QComboBox(this)),
      callSignFilter_(new QLineEdit(this)),
      table_(new QTableView(this)),
      shownCount_(new QLabel(this)),
      pageText_(new QLabel(this)),
      previousPage_(new QPushButton("<", this)),
      nextPage_(new QPushButton(">", this)),
      dump_(new FrameDumpView(this))
{
    setObjectName("FrameInspector");
    setWindowTitle("Frames");
    // Closing the window deletes it, together with its child model and widgets.
    setAttribute(Qt::WA_DeleteOnClose);
    counts_->setObjectName("FrameCounts");
    counts_->setWordWrap(true);
    table_->setObjectName("FrameTable");
    table_->setModel(model_);
    // Sorting starts in frame order, which asks the model for nothing.
    table_->horizontalHeader()->setSortIndicator(static_cast<int>(FrameColumn::Frame),
                                                 Qt::AscendingOrder);
    // Turning sorting on makes the view sort by the current indicator at once. That is why the
    // indicator is set to ascending frame order first.
    table_->setSortingEnabled(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only one row can be selected, so the current row alone decides what the dump shows.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    // Fixed row heights keep the view from measuring millions of rows.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    // A title wider than the default ("Destination") widens its column; the
    // rows are not measured, so this costs nothing on millions of them.
    for (int column = 0; column < kFrameColumnCount; ++column) {
        table_->setColumnWidth(
            column, std::max(kColumnWidth, table_->horizontalHeader()->sectionSizeHint(column)));
    }
    // Sets the frame and offset columns to the width of the ten-digit sample. This replaces
    // whatever width the title loop gave them.
    for (const FrameColumn column : {FrameColumn::Frame, FrameColumn::Offset}) {
        table_->setColumnWidth(
            static_cast<int>(column),
            table_->fontMetrics().horizontalAdvance(kNumberSample) + kCellPadding);
    }
    table_->setColumnWidth(static_cast<int>(FrameColumn::Time),
                           table_->fontMetrics().horizontalAdvance(kTimeSample) + kCellPadding);
    // The verdict column takes its fixed width even when its title would ask for more.
    table_->setColumnWidth(static_cast<int>(FrameColumn::Verdict), kWideColumnWidth);
    const int recordColumn = static_cast<int>(FrameColumn::Record);
    // The record column keeps the wider of its title width and the sample's width.
    table_->setColumnWidth(
        recordColumn,
        std::max(table_->columnWidth(recordColumn),
                 table_->fontMetrics().horizontalAdvance(kRecordSample) + kCellPadding));
    // Without wrapping, each cell stays on one line, which fits the fixed row height.
    table_->setWordWrap(false);
    // The window opens wide enough for every column.
    int columnsWidth = 0;
    for (int column = 0; column < kFrameColumnCount; ++column) {
        columnsWidth += table_->columnWidth(column);
    }
    // If the columns add up to 1200 pixels, the window opens 1260 wide. If they add up to less
    // than 1100, it opens at the default 1160.
    resize(std::max(kWindowWidth, columnsWidth + kTableSurround), kWindowHeight);
    dump_->setObjectName("FrameDump");
    // Fills and connects the filter boxes before they go into the layout.
    BuildFilters();

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(table_);
    splitter->addWidget(dump_);
    splitter->setStretchFactor(0, kTableStretch);
    splitter->setStretchFactor(1, kDumpStretch);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel("Show:", this));
    filters->addWidget(verdictFilter_);
    filters->addWidget(new QLabel("Call sign:", this));
    filters->addWidget(callSignFilter_);
    shownCount_->setObjectName("ShownCount");
    filters->addWidget(shownCount_);
    filters->addStretch();
    pageText_->setObjectName("PageText");
    previousPage_->setObjectName("PreviousPage");
    nextPage_->setObjectName("NextPage");
    filters->addWidget(previousPage_);
    filters->addWidget(pageText_);
    filters->addWidget(nextPage_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(counts_);
    layout->addLayout(filters);
    layout->addWidget(splitter, 1);

    // Connected after setModel, because setModel replaces the view's selection model. An earlier
    // connection would listen to the old one.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FrameInspectorWindow::ShowSelectedFrame);
    connect(table_, &QTableView::doubleClicked, this, &FrameInspectorWindow::OnDoubleClick);
    // The model emits PageChanged after each reset, page turn or append. Each one rewrites the
    // counts and the pager.
    connect(model_, &FrameTableModel::PageChanged, this, &FrameInspectorWindow::ShowPageText);
    connect(previousPage_, &QPushButton::clicked, this, [this] { TurnPage(-1); });
    connect(nextPage_, &QPushButton::clicked, this, [this] { TurnPage(1); });
    // The model emits nothing while it is built, so the first texts are written here.
    ShowPageText();
    ShowCounts();
}

void FrameInspectorWindow::BuildFilters()
{
    verdictFilter_->setObjectName("VerdictFilter");
    verdictFilter_->addItem("All frames", 0);
    // The verdict box items come in order: "All frames" (data 0), then one item per fact carrying
    // its bit, then one per reason carrying the reason ORed with kReasonItem.
    for (const auto& [fact, text] : kFactTexts) {
        // The items go in before the currentIndexChanged connection below, so filling the box
        // applies no filter.
        verdictFilter_->addItem(FromCp1252(text), int{fact});
    }
    for (const auto& [reason, text] : kReasonTexts) {
        verdictFilter_->addItem(FromCp1252(text), kReasonItem | static_cast<int>(reason));
    }
    callSignFilter_->setObjectName("CallSignFilter");
    callSignFilter_->setPlaceholderText("destination or source");
    callSignFilter_->setClearButtonEnabled(true);
    connect(verdictFilter_, &QComboBox::currentIndexChanged, this,
            &FrameInspectorWindow::ApplyFilter);
    // editingFinished fires on Return and also when the box loses focus. SetFilter ignores a
    // filter equal to the current one.
    connect(callSignFilter_, &QLineEdit::editingFinished, this, &FrameInspectorWindow::ApplyFilter);
}

void FrameInspectorWindow::ApplyFilter()
{
    FrameFilter filter;
    // "All frames" carries 0. That gives a fact filter of 0 and leaves Reason unset.
    const int item = verdictFilter_->currentData().toInt();
    // A reason item carries kReasonItem plus the reason, for example 0x100 | 3. The flag picks the
    // reason branch, and masking the flag off gives back 3.
    if ((item & kReasonItem) != 0) {
        filter.Reason = static_cast<FrameReason>(item & ~kReasonItem);
    } else {
        filter.Fact = static_cast<std::uint8_t>(item);
    }
    // Surrounding blanks are trimmed. An empty box gives an empty call sign.
    filter.CallSign = callSignFilter_->text().trimmed().toStdString();
    model_->SetFilter(std::move(filter));
    // The dump is cleared because the selected frame may no longer be among the rows.
    dump_->ShowNothing();
}

void FrameInspectorWindow::SetStore(const TelemetryStore& store) { model_->SetStore(store); }

void FrameInspectorWindow::SetLog(const std::string& path) { model_->SetLog(path); }

void FrameInspectorWindow::Reload()
{
    model_->Reload();
    // After a reload the old selection no longer points at the same frame, so the dump is cleared.
    dump_->ShowNothing();
    ShowCounts();
}

void FrameInspectorWindow::FramesAppended()
{
    // The dump is kept. Unless the table is sorted, new rows are inserted after the old ones and
    // the selection stays where it was.
    model_->FramesAppended();
    ShowCounts();
}

void FrameInspectorWindow::ShowPageText()
{
    // Rows left by the filter, set against every frame in the index.
    const std::size_t total = model_->TotalRows();
    shownCount_->setText(QString("%1 of %2 frames shown").arg(total).arg(index_.Size()));
    // The page text and both buttons show only when the rows overflow one page. Zero rows, or rows
    // that fit one page, hide them.
    const bool paged = total > model_->PageRows();
    for (QWidget* control : {static_cast<QWidget*>(pageText_), static_cast<QWidget*>(previousPage_),
                             static_cast<QWidget*>(nextPage_)}) {
        control->setVisible(paged);
    }
    const std::size_t first = model_->PageStart();
    // With a page of 1,000,000 rows on the second page of 1,500,000, this reads "rows 1000001 to
    // 1500000 of 1500000".
    pageText_->setText(QString("rows %1 to %2 of %3")
                           .arg(first + 1)
                           .arg(first + static_cast<std::size_t>(model_->rowCount()))
                           .arg(total));
    previousPage_->setEnabled(first > 0);
    // "Next" is disabled on the last page, where the page start plus a page reaches the total.
    nextPage_->setEnabled(first + model_->PageRows() < total);
}

void FrameInspectorWindow::TurnPage(int direction)
{
    const std::size_t pageRows = model_->PageRows();
    const std::size_t first = model_->PageStart();
    // On the first page, the start is below one page, so "back" does nothing. Going forward asks
    // ShowPageOf, which ignores a start past the last row.
    if (direction < 0 && first >= pageRows) {
        model_->ShowPageOf(first - pageRows);
    } else if (direction > 0) {
        model_->ShowPageOf(first + pageRows);
    }
    // A page turn resets the model, so the selection is gone and the dump is cleared with it.
    dump_->ShowNothing();
}

void FrameInspectorWindow::ShowCounts() { counts_->setText(FrameCountsText(index_)); }

void FrameInspectorWindow::SelectFrame(std::size_t frame)
{
    // RowOf turns to the page holding the frame before it returns the row on that page. It gives
    // -1 when the filter hides the frame, and then nothing changes.
    const int row = model_->RowOf(frame);
    if (row < 0) {
        return;
    }
    const QModelIndex cell = model_->index(row, 0);
    // Setting the current index emits currentRowChanged, and ShowSelectedFrame then fills the
    // dump.
    table_->selectionModel()->setCurrentIndex(
        cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(cell);
}

void FrameInspectorWindow::ShowSelectedFrame()
{
    const QModelIndex current = table_->selectionModel()->currentIndex();
    if (!current.isValid()) {
        dump_->ShowNothing();
        return;
    }
    // The row is on the page, and the model maps it to a frame number counted from 0. The dump
    // numbers frames from 1.
    const std::size_t frame = model_->FrameAt(current.row());
    const FrameIndexEntry entry = index_.At(frame);
    // A frame that cannot be read back from the log gets an "unreadable" dump instead of bytes.
    const auto read = model_->ReadFrame(frame);
    if (!read) {
        dump_->ShowUnreadable(frame + 1);
        return;
    }
    const TelemetryStore& store = model_->Store();
    // A record number from 1 to RecordCount picks its entry in the store. A 0 or any larger number
    // gives the dump no record.
    const FrameRecord* record = entry.Record > 0 && entry.Record <= store.RecordCount
                                    ? &store.Records[static_cast<std::size_t>(entry.Record)]
                                    : nullptr;
    dump_->ShowFrame(frame + 1, *read, entry, record);
}

void FrameInspectorWindow::OnDoubleClick(const QModelIndex& index)
{
    // A double-click carries a valid cell on the shown page, so its row maps to a frame.
    const FrameIndexEntry entry = index_.At(model_->FrameAt(index.row()));
    // Only frames that have a record and a status or data fact emit RecordActivated. Other frames
    // do nothing on a double-click.
    if (entry.Record > 0 && (entry.Facts & (kFactStatus | kFactData)) != 0) {
        emit RecordActivated(entry.Record);
    }
}

}  // namespace corvane
