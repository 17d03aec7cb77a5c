// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/limit_event_table_model.h"

#include <array>

#include "model/telemetry_store.h"
#include "output/number_format.h"
#include "ui/common/cp1252_text.h"
#include "ui/common/limit_state_words.h"

namespace corvane {
namespace {

// The titles are indexed by column number, so their order must match LimitEventColumn.
constexpr std::array<const char*, kLimitEventColumnCount> kColumnTitles{"Time", "Channel", "Value",
                                                                        "State", "Previous"};
constexpr const char* kEdacName = "EDAC";

// As the record view shows it: a channel's value to two decimals, then its
// unit; the EDAC count as the whole number it is.
QString ValueText(const TelemetryStore& store, const LimitEvent& event)
{
    // EDAC is checked before Channels is indexed, since its index is not a channel's. Its value is
    // cast to long long, which drops any fraction.
    if (event.Channel == kEdacLimitIndex) {
        return QString::number(static_cast<long long>(event.Value));
    }
    const QString value =
        QString::fromStdString(FormatFixed2(event.Value, LocaleDecimalSeparator()));
    const QString unit = FromCp1252(store.Channels[static_cast<std::size_t>(event.Channel)].Unit);
    // With no unit, only the number is shown, without a trailing space.
    return unit.isEmpty() ? value : value + " " + unit;
}

QString ChannelText(const TelemetryStore& store, const LimitEvent& event)
{
    if (event.Channel == kEdacLimitIndex) {
        return kEdacName;
    }
    // trimmed() removes any spaces at both ends of the stored name.
    return FromCp1252(store.Channels[static_cast<std::size_t>(event.Channel)].Name).trimmed();
}

}  // namespace

LimitEventTableModel::LimitEventTableModel(const TelemetryStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store)
{
    // Calling Refresh here means a model built over a store that already holds events shows them
    // at once.
    Refresh();
}

void LimitEventTableModel::Refresh()
{
    const int count = static_cast<int>(store_.LimitEvents.size());
    // Fewer events than rows means the store was filled anew. The whole model is then reset, which
    // also clears the view's selection.
    if (count < rows_) {
        beginResetModel();
        rows_ = count;
        endResetModel();
        return;
    }
    // The rows shown may now read a new run's events or the definition's
    // new names.
    if (rows_ > 0) {
        // Rows already shown are marked changed before the new rows are inserted, because their
        // texts may now read differently.
        emit dataChanged(index(0, 0), index(rows_ - 1, kLimitEventColumnCount - 1));
    }
    if (count > rows_) {
        // Inserting instead of resetting keeps the view's selection and scroll position. For
        // example, with rows_ 10 and count 14, rows 10 to 13 are inserted.
        beginInsertRows({}, rows_, count - 1);
        rows_ = count;
        endInsertRows();
    }
}

int LimitEventTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so only the invisible root has children.
    return parent.isValid() ? 0 : rows_;
}

int LimitEventTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kLimitEventColumnCount;
}

QVariant LimitEventTableModel::data(const QModelIndex& index, int role) const
{
    // While a run decodes, the store may hold fewer events than the rows
    // until the run ends and the rows are refreshed.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= store_.LimitEvents.size()) {
        return {};
    }
    // The cast is valid because columnCount limits columns to the five LimitEventColumn values.
    const auto column = static_cast<LimitEventColumn>(index.column());
    // Only the Value column is right-aligned, so that its numbers line up; every other role except
    // display gives an empty variant.
    if (role == Qt::TextAlignmentRole && column == LimitEventColumn::Value) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return role == Qt::DisplayRole ? QVariant(CellText(index.row(), column)) : QVariant();
}

QVariant LimitEventTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kLimitEventColumnCount) {
        // Row headers, other roles and out-of-range sections get the base class's answer.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return kColumnTitles[static_cast<std::size_t>(section)];
}

QString LimitEventTableModel::CellText(int row, LimitEventColumn column) const
{
    // data, the only caller here, has already checked row against the number of events.
    const LimitEvent& event = store_.LimitEvents[static_cast<std::size_t>(row)];
    switch (column) {
        // The store turns the event's timestamp into its stored Windows-1252 text, which is then
        // converted.
        case LimitEventColumn::Time: return FromCp1252(store_.Text(event.Timestamp));
        case LimitEventColumn::Channel: return ChannelText(store_, event);
        case LimitEventColumn::Value: return ValueText(store_, event);
        case LimitEventColumn::State: return LimitStateName(event.State);
        case LimitEventColumn::Previous: return LimitStateName(event.Previous);
    }
    // Reached only for a value outside the enum, and it gives an empty cell.
    return {};
}

}  // namespace corvane
