// SPDX-License-Identifier: GPL-3.0-or-later
// The limit events window: every change of a channel's or the EDAC count's
// limit state in the shown run or live session, in frame order, one row
// each (limit_event_table_model.h). It follows the store when told to, and
// a double-click on an event asks for the record of the reading that
// completed it. Escape closes it.
#pragma once

#include <QWidget>

QT_BEGIN_NAMESPACE
class QModelIndex;
class QTableView;
QT_END_NAMESPACE

namespace corvane {

struct TelemetryStore;
class LimitEventTableModel;

class LimitEventsWindow : public QWidget {
    Q_OBJECT
public:
    explicit LimitEventsWindow(const TelemetryStore& store, QWidget* parent = nullptr);

    // The store has changed: a run has ended, a live session has grown, or
    // the definition names the channels anew.
    void Refresh();
    QTableView* Table() const { return table_; }

signals:
    void RecordActivated(int record);

private:
    void SizeColumns();
    void OnDoubleClick(const QModelIndex& index);

    const TelemetryStore& store_;
    LimitEventTableModel* model_;
    QTableView* table_;
};

}  // namespace corvane
