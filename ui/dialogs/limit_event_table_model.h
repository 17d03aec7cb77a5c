// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the limit events window: one per limit event of the store, in
// frame order, worded when the view asks: the event's timestamp, the
// channel's name ("EDAC" for the EDAC count), the value that completed the
// change with its unit, the state it changed to and the one before.
#pragma once

#include <QAbstractTableModel>

namespace corvane {

struct TelemetryStore;

enum class LimitEventColumn { Time, Channel, Value, State, Previous };
inline constexpr int kLimitEventColumnCount = 5;

class LimitEventTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LimitEventTableModel(const TelemetryStore& store, QObject* parent = nullptr);

    // Takes the store's events again. Events added since keep the rows
    // before them, and their selection, as a live session adds them; fewer
    // events than shown are a new run, shown afresh.
    void Refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString CellText(int row, LimitEventColumn column) const;

    const TelemetryStore& store_;
    int rows_ = 0;
};

}  // namespace corvane
