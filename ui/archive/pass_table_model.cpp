// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/archive/pass_table_model.h"

#include <QFileInfo>

#include "model/timestamp_text.h"

namespace corvane {
namespace {

// Indexed by the Column enum, so the order of these headers must follow the enum's order.
constexpr const char* kHeaders[PassTableModel::kColumnCount] = {
    "Start (UTC)", "Duration", "Station", "Records",   "Status Frames",
    "Yellow",      "Red",      "Log",     "Definition"};
// "YYYY-MM-DD HH:MM:SS" of the longer form with milliseconds.
constexpr qsizetype kSecondsLength = 19;
// The time constants below turn milliseconds into the hours, minutes and seconds of DurationText.
constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kSecondsPerHour = 3600;

std::int64_t DurationMs(const PassRow& pass)
{
    // Gives -1 when either instant is missing; DurationText then shows nothing, and as a sort key
    // it puts such passes before timed ones.
    return pass.FirstMs && pass.LastMs ? *pass.LastMs - *pass.FirstMs : -1;
}

}  // namespace

QString UtcCellText(const std::optional<std::int64_t>& instantMs)
{
    if (!instantMs) {
        return {};
    }
    // Cuts the milliseconds off the longer text and keeps the first 19 characters, date and time
    // to the second.
    return QString::fromStdString(UtcDateTimeText(*instantMs)).left(kSecondsLength);
}

QString DurationText(const PassRow& pass)
{
    const std::int64_t ms = DurationMs(pass);
    if (ms < 0) {
        return {};
    }
    // Worked example: 3 723 500 ms gives 3723 s, so hours 1, minutes 3723 / 60 % 60 = 2 and
    // seconds 3, which shows as "1:02:03".
    const std::int64_t seconds = ms / kMsPerSecond;
    const std::int64_t hours = seconds / kSecondsPerHour;
    const std::int64_t minutes = seconds / kSecondsPerMinute % kSecondsPerMinute;
    const auto two = [](std::int64_t n) { return QString("%1").arg(n, 2, 10, QChar('0')); };
    // Under an hour the minutes are not padded: 723 000 ms gives "12:03".
    if (hours == 0) {
        return QString::number(minutes) + ":" + two(seconds % kSecondsPerMinute);
    }
    return QString::number(hours) + ":" + two(minutes) + ":" + two(seconds % kSecondsPerMinute);
}

PassTableModel::PassTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void PassTableModel::SetPasses(std::vector<PassRow> passes)
{
    // A full reset makes the views and the filter proxy read every row again, so the filter and
    // sort are applied to the new passes.
    beginResetModel();
    passes_ = std::move(passes);
    endResetModel();
}

int PassTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, so no cell has children.
    return parent.isValid() ? 0 : static_cast<int>(passes_.size());
}

int PassTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant PassTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const PassRow& pass = passes_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole: return Shown(pass, index.column());
        case kSortRole: return SortKey(pass, index.column());
        // Views that sort or filter through the proxy use this role to find the pass behind a row,
        // whatever position the row now has.
        case kPassIdRole: return QVariant::fromValue<qint64>(pass.Id);
        case Qt::ToolTipRole:
            return index.column() == Log ? QString::fromStdString(pass.Log) : QVariant();
        case Qt::TextAlignmentRole:
            // Records through Red are the count columns, kept next to each other in the enum so
            // that this range test covers all of them.
            return index.column() >= Records && index.column() <= Red
                       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant();
        default: return {};
    }
}

QVariant PassTableModel::Shown(const PassRow& pass, int column) const
{
    switch (column) {
        case Start: return UtcCellText(pass.FirstMs);
        case Duration: return DurationText(pass);
        case Station: return QString::fromStdString(pass.Station);
        case Records: return pass.RecordCount;
        case StatusFrames: return pass.StatusFrameCount;
        case Yellow: return pass.YellowCount;
        case Red: return pass.RedCount;
        // Only the file name is shown; the tooltip role carries the full path.
        case Log: return QFileInfo(QString::fromStdString(pass.Log)).fileName();
        case Definition: return QString::fromStdString(pass.Definition);
        default: return {};
    }
}

QVariant PassTableModel::SortKey(const PassRow& pass, int column) const
{
    switch (column) {
        // Passes without a time sort before every timed one.
        case Start: return QVariant::fromValue<qint64>(pass.FirstMs.value_or(INT64_MIN));
        // Milliseconds rather than the "H:MM:SS" text, so a duration of 1:00:00 sorts after 59:59.
        case Duration: return QVariant::fromValue<qint64>(DurationMs(pass));
        // All other columns sort by their shown value: the counts as numbers and the texts as
        // strings.
        default: return Shown(pass, column);
    }
}

QVariant PassTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < kColumnCount) {
        return QString(kHeaders[section]);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace corvane
