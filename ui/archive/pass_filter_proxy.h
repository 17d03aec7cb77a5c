// SPDX-License-Identifier: GPL-3.0-or-later
// The Archive window's filters over the table of passes: a pass is shown
// when its time overlaps the date range (From and To whole days, UTC), it
// is the chosen station's, and it had a red reading when only those are
// asked for. Sorting goes by each cell's sort key.
#pragma once

#include <QSortFilterProxyModel>
#include <optional>
#include <string>

namespace corvane {

struct PassShown {
    std::optional<std::int64_t> FromMs;  // inclusive
    std::optional<std::int64_t> ToMs;    // exclusive
    std::optional<std::string> Station;  // UTF-8
    bool RedOnly = false;
};

class PassFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit PassFilterProxy(QObject* parent = nullptr);
    void SetFilter(const PassShown& shown);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    PassShown shown_;
};

}  // namespace corvane
