// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame_table_model.h"

#include <algorithm>
#include <array>
#include <map>

#include "model/telemetry_store.h"
#include "output/cp1252.h"
#include "runs/frame_texts.h"

namespace corvane {
namespace {

constexpr int kPortShift = 4;  // the port is the command byte's high nibble
constexpr std::array<const char*, kFrameColumnCount> kColumnTitles{
    "Frame", "Offset",          "Time",  "Port", "Command", "Length", "Destination", "Source",
    "PID",   "Facts or reason", "Record"};
// Sort key of a missing value: after every real one.
constexpr std::uint64_t kNoValue = UINT64_MAX;

QString Latin(std::string_view text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

bool ContainsCall(const std::string& call, const std::string& wanted)
{
    return QString::fromStdString(call).contains(QString::fromStdString(wanted),
                                                 Qt::CaseInsensitive);
}

}  // namespace

QString VerdictText(std::uint8_t facts, FrameReason reason)
{
    QStringList words;
    for (const auto& [fact, text] : kFactTexts) {
        if ((facts & fact) != 0) {
            words << Latin(text);
        }
    }
    if (words.isEmpty()) {
        return Latin(ReasonText(reason));
    }
    return words.join(", ");
}

QString FrameCountsText(const FrameIndex& index)
{
    QStringList parts;
    for (const auto& [fact, text] : kFactTexts) {
        parts << QString("%1 %2").arg(index.FactCount(fact)).arg(Latin(text));
    }
    for (const auto reason :
         {FrameReason::Empty, FrameReason::NotStatusFrame, FrameReason::ChannelOutOfRange}) {
        parts << QString("%1 %2").arg(index.ReasonCount(reason)).arg(Latin(ReasonText(reason)));
    }
    return QString("%1 frames: %2").arg(index.Size()).arg(parts.join(", "));
}

FrameTableModel::FrameTableModel(const FrameIndex& index, const TelemetryStore& store,
                                 QObject* parent)
    : QAbstractTableModel(parent), index_(index), store_(&store)
{
}

bool FrameTableModel::SetLog(const std::string& path)
{
    cachedFrame_ = SIZE_MAX;
    readFailed_ = !log_.Open(path);
    return !readFailed_;
}

void FrameTableModel::Reload()
{
    beginResetModel();
    cachedFrame_ = SIZE_MAX;
    pageStart_ = 0;
    Rebuild();
    endResetModel();
    emit PageChanged();
}

void FrameTableModel::FramesAppended()
{
    log_.FileGrew();
    cachedFrame_ = SIZE_MAX;
    if (mapped_) {
        Reload();
        return;
    }
    const int shownRows = rowCount();
    shownFrames_ = index_.Size();
    if (rowCount() > shownRows) {
        beginInsertRows({}, shownRows, rowCount() - 1);
        endInsertRows();
    }
    emit PageChanged();
}

void FrameTableModel::SetPageRows(std::size_t rows)
{
    pageRows_ = std::max<std::size_t>(rows, 1);
    Reload();
}

void FrameTableModel::ShowPageOf(std::size_t position)
{
    const std::size_t start = position / pageRows_ * pageRows_;
    if (start == pageStart_ || start >= TotalRows()) {
        return;
    }
    beginResetModel();
    pageStart_ = start;
    cachedFrame_ = SIZE_MAX;
    endResetModel();
    emit PageChanged();
}

void FrameTableModel::SetFilter(FrameFilter filter)
{
    filter_ = std::move(filter);
    Reload();
}

bool FrameTableModel::Passes(std::size_t frame) const
{
    if (filter_.Fact != 0 && (index_.FactsAt(frame) & filter_.Fact) == 0) {
        return false;
    }
    if (filter_.Reason && index_.ReasonAt(frame) != *filter_.Reason) {
        return false;
    }
    if (filter_.CallSign.empty()) {
        return true;
    }
    const HeaderFields& fields = FieldsOf(frame);
    return fields.Header && (ContainsCall(fields.Header->Destination, filter_.CallSign) ||
                             ContainsCall(fields.Header->Source, filter_.CallSign));
}

void FrameTableModel::Rebuild()
{
    const bool filtering = filter_.Fact != 0 || filter_.Reason || !filter_.CallSign.empty();
    mapped_ = filtering || sortColumn_ >= 0;
    shownFrames_ = index_.Size();
    rows_.clear();
    rows_.shrink_to_fit();
    if (!mapped_) {
        return;
    }
    for (std::size_t frame = 0; frame < index_.Size(); ++frame) {
        if (!filtering || Passes(frame)) {
            rows_.push_back(static_cast<std::uint32_t>(frame));
        }
    }
    if (sortColumn_ < 0) {
        return;
    }
    const std::vector<std::uint64_t> keys = SortKeys(static_cast<FrameColumn>(sortColumn_));
    const bool ascending = sortOrder_ == Qt::AscendingOrder;
    // Frames without a value come last in either order.
    const auto byKey = [&](std::uint32_t a, std::uint32_t b) {
        const std::uint64_t ka = keys[a];
        const std::uint64_t kb = keys[b];
        if (ka == kNoValue || kb == kNoValue) {
            return ka != kNoValue && kb == kNoValue;
        }
        return ascending ? ka < kb : ka > kb;
    };
    std::stable_sort(rows_.begin(), rows_.end(), byKey);
}

std::uint64_t FrameTableModel::IndexKey(std::size_t frame, FrameColumn column) const
{
    if (column == FrameColumn::Length) {
        return index_.LengthAt(frame);
    }
    const FrameIndexEntry entry = index_.At(frame);
    switch (column) {
        case FrameColumn::Offset: return entry.Offset;
        // Texts enter the pool as they arrive, so pool order is time order.
        case FrameColumn::Time: return entry.Timestamp.offset;
        case FrameColumn::Verdict:
            return (std::uint64_t{entry.Facts} << 8) | static_cast<std::uint8_t>(entry.Reason);
        case FrameColumn::Record: return entry.Record > 0 ? std::uint64_t(entry.Record) : kNoValue;
        default: return frame;
    }
}

std::vector<std::uint64_t> FrameTableModel::SortKeys(FrameColumn column) const
{
    // Keys are per frame; only the frames shown get one computed.
    std::vector<std::uint64_t> keys(index_.Size(), kNoValue);
    const bool fromBytes = column == FrameColumn::Port || column == FrameColumn::Command ||
                           column == FrameColumn::Pid || column == FrameColumn::Destination ||
                           column == FrameColumn::Source;
    if (!fromBytes) {
        for (const std::uint32_t frame : rows_) {
            keys[frame] = IndexKey(frame, column);
        }
        return keys;
    }
    std::map<std::string, std::uint64_t> calls;
    for (const std::uint32_t frame : rows_) {
        const HeaderFields& fields = FieldsOf(frame);
        switch (column) {
            case FrameColumn::Port:
                if (fields.Command) keys[frame] = *fields.Command >> kPortShift;
                break;
            case FrameColumn::Command:
                if (fields.Command) keys[frame] = *fields.Command;
                break;
            case FrameColumn::Pid:
                if (fields.Header && fields.Header->Pid) keys[frame] = *fields.Header->Pid;
                break;
            default:
                if (fields.Header) {
                    const std::string& call = column == FrameColumn::Destination
                                                  ? fields.Header->Destination
                                                  : fields.Header->Source;
                    calls.try_emplace(call, 0);
                }
                break;
        }
    }
    if (!calls.empty()) {
        // Calls are numbered in name order once every name is known.
        std::uint64_t rank = 0;
        for (auto& [call, number] : calls) {
            number = rank++;
        }
        for (const std::uint32_t frame : rows_) {
            const HeaderFields& fields = FieldsOf(frame);
            if (fields.Header) {
                keys[frame] = calls[column == FrameColumn::Destination ? fields.Header->Destination
                                                                       : fields.Header->Source];
            }
        }
    }
    return keys;
}

void FrameTableModel::sort(int column, Qt::SortOrder order)
{
    const int sortColumn =
        column == static_cast<int>(FrameColumn::Frame) && order == Qt::AscendingOrder ? -1 : column;
    if (sortColumn == sortColumn_ && order == sortOrder_) {
        return;
    }
    sortColumn_ = sortColumn;
    sortOrder_ = order;
    Reload();
}

int FrameTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    return static_cast<int>(std::min(pageRows_, TotalRows() - pageStart_));
}

int FrameTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kFrameColumnCount;
}

std::size_t FrameTableModel::FrameAt(int row) const
{
    const std::size_t position = pageStart_ + static_cast<std::size_t>(row);
    return mapped_ ? rows_[position] : position;
}

int FrameTableModel::RowOf(std::size_t frame)
{
    std::size_t position = frame;
    if (mapped_) {
        const auto at = std::find(rows_.begin(), rows_.end(), frame);
        if (at == rows_.end()) {
            return -1;
        }
        position = static_cast<std::size_t>(at - rows_.begin());
    } else if (frame >= shownFrames_) {
        return -1;
    }
    ShowPageOf(position);
    return static_cast<int>(position - pageStart_);
}

std::optional<ReadBackFrame> FrameTableModel::ReadFrame(std::size_t frame) const
{
    auto read = log_.Read(index_.At(frame));
    readFailed_ = !read.has_value();
    return read;
}

const FrameTableModel::HeaderFields& FrameTableModel::FieldsOf(std::size_t frame) const
{
    if (frame != cachedFrame_) {
        cachedFields_ = {};
        if (const auto read = ReadFrame(frame)) {
            if (!read->Bytes.empty()) {
                cachedFields_.Command = read->Bytes[0];
            }
            cachedFields_.Header = ReadAx25Header(read->Bytes);
        }
        cachedFrame_ = frame;
    }
    return cachedFields_;
}

QVariant FrameTableModel::CellText(std::size_t frame, FrameColumn column) const
{
    const FrameIndexEntry entry = index_.At(frame);
    switch (column) {
        case FrameColumn::Frame: return QString::number(frame + 1);
        case FrameColumn::Offset: return QString::number(entry.Offset);
        case FrameColumn::Time: return Latin(store_->Text(entry.Timestamp));
        case FrameColumn::Length: return QString::number(entry.Length);
        case FrameColumn::Verdict: return VerdictText(entry.Facts, entry.Reason);
        case FrameColumn::Record: return entry.Record > 0 ? QString::number(entry.Record) : "";
        default: break;
    }
    const HeaderFields& fields = FieldsOf(frame);
    switch (column) {
        case FrameColumn::Port:
            return fields.Command ? QString::number(*fields.Command >> kPortShift) : "";
        case FrameColumn::Command: return fields.Command ? QString::number(*fields.Command) : "";
        case FrameColumn::Destination:
            return fields.Header ? QString::fromStdString(fields.Header->Destination) : "";
        case FrameColumn::Source:
            return fields.Header ? QString::fromStdString(fields.Header->Source) : "";
        case FrameColumn::Pid:
            return fields.Header && fields.Header->Pid
                       ? QString("%1").arg(*fields.Header->Pid, 2, 16, QChar('0')).toUpper()
                       : "";
        default: return {};
    }
}

QVariant FrameTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        const auto column = static_cast<FrameColumn>(index.column());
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
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString(kColumnTitles[static_cast<std::size_t>(section)]);
}

}  // namespace corvane
