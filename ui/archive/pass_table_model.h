// SPDX-License-Identifier: GPL-3.0-or-later
// The Archive window's table of passes: one row per pass, its start (UTC),
// duration, station, records, status frames, yellow and red readings, log
// name and definition. Each cell's sort role holds its number (or text),
// so a sort by any column orders by what the cell means; the row's pass
// id is under the id role of every cell.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "archive/pass_archive.h"

namespace corvane {

class PassTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Start, Duration, Station, Records, StatusFrames, Yellow, Red, Log, Definition };
    static constexpr int kColumnCount = Definition + 1;
    static constexpr int kSortRole = Qt::UserRole;
    static constexpr int kPassIdRole = Qt::UserRole + 1;

    explicit PassTableModel(QObject* parent = nullptr);

    void SetPasses(std::vector<PassRow> passes);
    const std::vector<PassRow>& Passes() const { return passes_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant Shown(const PassRow& pass, int column) const;
    QVariant SortKey(const PassRow& pass, int column) const;

    std::vector<PassRow> passes_;
};

// "2025-01-03 12:34:56", empty for none.
QString UtcCellText(const std::optional<std::int64_t>& instantMs);
// "12:03" (minutes and seconds) or "1:02:03", empty without both instants.
QString DurationText(const PassRow& pass);

}  // namespace corvane
