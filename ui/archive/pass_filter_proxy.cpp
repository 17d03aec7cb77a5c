// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/archive/pass_filter_proxy.h"

#include "ui/archive/pass_table_model.h"

namespace corvane {

PassFilterProxy::PassFilterProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Sorting reads the model's sort role rather than the shown text, so numeric columns order by
    // value (9 before 10) and Start and Duration order by milliseconds.
    setSortRole(PassTableModel::kSortRole);
}

void PassFilterProxy::SetFilter(const PassShown& shown)
{
    shown_ = shown;
    // invalidateFilter makes the proxy run filterAcceptsRow again over every source row; without
    // it the new filter would only take effect on the model's next reset.
    invalidateFilter();
}

bool PassFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& /*sourceParent*/) const
{
    const auto* passes = qobject_cast<const PassTableModel*>(sourceModel());
    if (passes == nullptr || sourceRow < 0 ||
        static_cast<std::size_t>(sourceRow) >= passes->Passes().size()) {
        return false;
    }
    const PassRow& pass = passes->Passes()[static_cast<std::size_t>(sourceRow)];
    // A pass without a time lies in no range.
    if ((shown_.FromMs || shown_.ToMs) && (!pass.FirstMs || !pass.LastMs)) {
        return false;
    }
    // The range test is an overlap test, so a pass that starts before From still shows if it ends
    // on or after From.
    if (shown_.FromMs && *pass.LastMs < *shown_.FromMs) {
        return false;
    }
    // To is exclusive, so a pass starting exactly at midnight of the To day is left out.
    if (shown_.ToMs && *pass.FirstMs >= *shown_.ToMs) {
        return false;
    }
    if (shown_.Station && pass.Station != *shown_.Station) {
        return false;
    }
    return !shown_.RedOnly || pass.RedCount > 0;
}

}  // namespace corvane
