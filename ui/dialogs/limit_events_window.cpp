// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/limit_events_window.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "model/reading_records.h"
#include "model/telemetry_store.h"
#include "ui/common/close_on_escape.h"
#include "ui/dialogs/limit_event_table_model.h"

namespace corvane {
namespace {

constexpr const char* kTitle = "Limit Events";
constexpr int kRowHeight = 22;
constexpr int kCellPadding = 16;
constexpr int kWindowHeight = 360;
// Room around the table in the window: the layout's margins, the table's
// frame and its vertical scroll bar.
constexpr int kTableSurround = 60;
// Each column fits the widest text it is likely to hold: a binary
// timestamp's text, a long channel name, a value with its unit and the
// longest state.
constexpr std::array<const char*, kLimitEventColumnCount> kColumnSamples{
    "Time 2008-03-28 12:34:56.000 UTC", "Battery Charge Reg", "-1234.56 mA", "yellow high",
    "yellow high"};

}  // namespace

LimitEventsWindow::LimitEventsWindow(const TelemetryStore& store, QWidget* parent)
    : QWidget(parent, Qt::Window),
      store_(store),
      model_(new LimitEventTableModel(store, this)),
      table_(new QTableView(this))
{
    setObjectName("LimitEventsWindow");
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    table_->setObjectName("LimitEventTable");
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Fixed row heights keep the view from measuring every event of a long
    // session.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table_->horizontalHeader()->setStretchLastSection(true);
    SizeColumns();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    connect(table_, &QTableView::doubleClicked, this, &LimitEventsWindow::OnDoubleClick);
    CloseOnEscape(this);
}

void LimitEventsWindow::SizeColumns()
{
    int width = 0;
    for (int column = 0; column < kLimitEventColumnCount; ++column) {
        const int sample = table_->fontMetrics().horizontalAdvance(
            kColumnSamples[static_cast<std::size_t>(column)]);
        table_->setColumnWidth(
            column,
            std::max(sample, table_->horizontalHeader()->sectionSizeHint(column)) + kCellPadding);
        width += table_->columnWidth(column);
    }
    resize(width + kTableSurround, kWindowHeight);
}

void LimitEventsWindow::Refresh() { model_->Refresh(); }

void LimitEventsWindow::OnDoubleClick(const QModelIndex& index)
{
    const auto row = static_cast<std::size_t>(index.row());
    if (!index.isValid() || row >= store_.LimitEvents.size()) {
        return;
    }
    if (const int record = RecordOfLimitEvent(store_, store_.LimitEvents[row]); record > 0) {
        emit RecordActivated(record);
    }
}

}  // namespace corvane
