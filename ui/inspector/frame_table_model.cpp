// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/inspector/frame_table_model.h"

#include <QString>
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "decode/kiss_frame_reader.h"
#include "model/telemetry_store.h"
#include "runs/frame_texts.h"
#include "ui/common/cp1252_text.h"

namespace corvane {
namespace {

// headerData indexes these titles by section, that is, by FrameColumn value. Their order must
// follow the enumerators.
constexpr std::array<const char*, kFrameColumnCount> kColumnTitles{
    "Frame", "Offset",          "Time",  "Port", "Command", "Length", "Destination", "Source",
    "PID",   "Facts or reason", "Record"};
QString CallCellText(const CallText& call)
{
    const std::string_view text = call.View();
    // The explicit size lets the view be used without a terminating NUL.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString VerdictText(std::uint8_t facts, FrameReason reason)
{
    QStringList words;
    for (const auto& [fact, text] : kFactTexts) {
        // Each set bit adds its text, in kFactTexts order. Two set bits give two texts joined by
        // ", ".
        if ((facts & fact) != 0) {
            words << FromCp1252(text);
        }
    }
    // With no fact bit set, the frame's reason is shown instead.
    if (words.isEmpty()) {
        return FromCp1252(ReasonText(reason));
    }
    return words.join(", ");
}

QString FrameCountsText(const FrameIndex& index)
{
    QStringList parts;
    for (const auto& [fact, text] : kFactTexts) {
        // Every fact and every reason gets a part, even with a count of 0.
        parts << QString("%1 %2").arg(index.FactCount(fact)).arg(FromCp1252(text));
    }
    for (const auto& [reason, text] : kReasonTexts) {
        parts << QString("%1 %2").arg(index.ReasonCount(reason)).arg(FromCp1252(text));
    }
    return QString("%1 frames: %2").arg(index.Size()).arg(parts.join(", "));
}

FrameTableModel::FrameTableModel(const FrameIndex& index, const TelemetryStore& store,
                                 QObject* parent)
    : QAbstractTableModel(parent), query_(index, store)
{
}

void FrameTableModel::SetLog(const std::string& path) { query_.SetLog(path); }

template <typename ChangeRows>
void FrameTableModel::ResetRows(ChangeRows changeRows)
{
    // pageStart_ goes back to 0 inside the reset, before the rows change. The row count can then
    // shrink without leaving the start past the last row.
    beginResetModel();
    pageStart_ = 0;
    changeRows();
    endResetModel();
    // Emitted after endResetModel, so listeners read the new row count and page.
    emit PageChanged();
}

void FrameTableModel::Reload()
{
    ResetRows([this] { query_.Rebuild(); });
}

void FrameTableModel::FramesAppended()
{
    // The query is told the log grew before it is asked about new frames.
    query_.LogGrew();
    // A live session tells every few tenths of a second, new frames or not.
    if (!query_.HasNewFrames()) {
        return;
    }
    // A sorted table may take a new frame anywhere; otherwise new rows go
    // after the others and the view keeps its selection and place.
    if (query_.Sorted()) {
        Reload();
        return;
    }
    const FrameQuery::NewRows added = query_.FindNewRows();
    // The row count on the page before the new rows are taken.
    const int shownRows = rowCount();
    // With pages of 1,000,000, a start of 0, 999,990 rows shown and 1,000,020 rows in all, this
    // gives 1,000,000. Rows 999,990 to 999,999 are inserted, and the last 20 fall onto the next
    // page.
    const int rowsNow = RowsOnPage(added.RowCount);
    const bool inserting = rowsNow > shownRows;
    // When the shown page is already full, no row is inserted. Only the page text changes.
    if (inserting) {
        // Begun before TakeNewRows so the view still sees the old count. The matching end follows
        // after the rows are in.
        beginInsertRows({}, shownRows, rowsNow - 1);
    }
    query_.TakeNewRows(added);
    if (inserting) {
        endInsertRows();
    }
    emit PageChanged();
}

void FrameTableModel::SetPageRows(std::size_t rows)
{
    // A size of 0 becomes 1, so ShowPageOf never divides by zero.
    pageRows_ = std::max<std::size_t>(rows, 1);
    Reload();
}

void FrameTableModel::ShowPageOf(std::size_t position)
{
    // Rounds down to a page boundary. With pages of 1,000,000, position 2,500,000 gives a start of
    // 2,000,000.
    const std::size_t start = position / pageRows_ * pageRows_;
    // The same page, or a start past every row, returns without a reset and without PageChanged.
    if (start == pageStart_ || start >= TotalRows()) {
        return;
    }
    beginResetModel();
    pageStart_ = start;
    endResetModel();
    emit PageChanged();
}

void FrameTableModel::SetFilter(FrameFilter filter)
{
    // The call sign is taken again whenever its box loses the focus: the
    // same filter keeps the rows, and the view its place.
    if (filter != query_.Filter()) {
        ResetRows([&] { query_.SetFilter(std::move(filter)); });
    }
}

void FrameTableModel::sort(int column, Qt::SortOrder order)
{
    const bool frameOrder =
        column == static_cast<int>(FrameColumn::Frame) && order == Qt::AscendingOrder;
    const std::optional<FrameSort> sort =
        frameOrder ? std::nullopt
                   : std::optional(
                         FrameSort{static_cast<FrameColumn>(column), order == Qt::AscendingOrder});
    // An unchanged sort keeps the rows and the view's place.
    if (sort != query_.Sort()) {
        ResetRows([&] { query_.SetSort(sort); });
    }
}

int FrameTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RowsOnPage(TotalRows());
}

int FrameTableModel::RowsOnPage(std::size_t totalRows) const
{
    // pageStart_ stays at or below the row count. ResetRows sets it to 0, ShowPageOf only takes a
    // start below the total, and appends only add rows.
    return static_cast<int>(std::min(pageRows_, totalRows - pageStart_));
}

int FrameTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kFrameColumnCount;
}

std::size_t FrameTableModel::FrameAt(int row) const
{
    return query_.FrameAt(pageStart_ + static_cast<std::size_t>(row));
}

int FrameTableModel::RowOf(std::size_t frame)
{
    const std::optional<std::size_t> position = query_.RowOf(frame);
    if (!position) {
        return -1;
    }
    ShowPageOf(*position);
    return static_cast<int>(*position - pageStart_);
}

QVariant FrameTableModel::CellText(std::size_t frame, FrameColumn column) const
{
    // The first switch answers columns held in the index entry. Only the columns after it need the
    // frame's header fields.
    const FrameIndexEntry entry = query_.Index().At(frame);
    switch (column) {
        case FrameColumn::Frame: return QString::number(frame + 1);
        case FrameColumn::Offset: return QString::number(entry.Offset);
        case FrameColumn::Time: return FromCp1252(query_.Store().Text(entry.Timestamp));
        case FrameColumn::Length: return QString::number(entry.Length);
        case FrameColumn::Verdict: return VerdictText(entry.Facts, entry.Reason);
        case FrameColumn::Record: return entry.Record > 0 ? QString::number(entry.Record) : "";
        default: break;
    }
    const FrameHeaderFields& fields = query_.FieldsOf(frame);
    switch (column) {
        case FrameColumn::Port:
            // The port is the upper bits of the KISS command byte, shifted down by kKissPortShift.
            // A frame without a command byte gets an empty cell.
            return fields.Command ? QString::number(*fields.Command >> kKissPortShift) : "";
        case FrameColumn::Command: return fields.Command ? QString::number(*fields.Command) : "";
        case FrameColumn::Destination:
            return fields.Header ? CallCellText(fields.Header->Destination) : "";
        case FrameColumn::Source: return fields.Header ? CallCellText(fields.Header->Source) : "";
        case FrameColumn::Pid:
            // Empty when there is no header, or when the header has no PID.
            return fields.Header && fields.Header->Pid
                       ? QString::fromStdString(Hex2(*fields.Header->Pid))
                       : "";
        default: return {};
    }
}

QVariant FrameTableModel::data(const QModelIndex& index, int role) const
{
    // A row beyond the shown page gets no data.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        const auto column = static_cast<FrameColumn>(index.column());
        // Text columns are left-aligned and number columns right-aligned.
        const bool isText = column == FrameColumn::Time || column == FrameColumn::Destination ||
                            column == FrameColumn::Source || column == FrameColumn::Verdict;
        return (Qt::AlignVCenter | (isText ? Qt::AlignLeft : Qt::AlignRight)).toInt();
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    return CellText(FrameAt(index.row()), static_cast<FrameColumn>(index.column()));
}

QVariant FrameTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= kFrameColumnCount) {
        // Other roles, vertical headers and sections out of range fall back to the base class.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString(kColumnTitles[static_cast<std::size_t>(section)]);
}

}  // namespace corvane
