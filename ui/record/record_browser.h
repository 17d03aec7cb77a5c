// SPDX-License-Identifier: GPL-3.0-or-later
// RecordBrowser: the record slider and what moves it beyond its own clicks:
// keys on the focused slider (Left/Right one record, PgUp/PgDn a tenth of
// them, Home/End), the mouse wheel over the record view (one record a
// notch), and "Go to Record..." (Ctrl+G). The record shown is a value and a
// signal, for the views that follow it.
#pragma once

#include <QList>
#include <QObject>

QT_BEGIN_NAMESPACE
class QAction;
class QScrollBar;
class QWheelEvent;
class QWidget;
QT_END_NAMESPACE

namespace corvane {

struct TelemetryStore;

class RecordBrowser : public QObject {
    Q_OBJECT
public:
    // Moves `slider` through the records of `store`; the dialog of "Go to
    // Record..." opens over `window`.
    RecordBrowser(QScrollBar* slider, const TelemetryStore& store, QWidget* window);

    // The record shown.
    int Current() const;
    // Shows record `n`, kept within the records.
    void GoTo(int n);
    // The wheel over these widgets moves through the records.
    void TakeWheelOver(const QList<QWidget*>& parts);
    // "Go to Record...", enabled while there are records to go to.
    QAction* GoToRecordAction() const { return goToRecord_; }
    // A run has ended with `count` records (0: nothing to browse; the
    // slider keeps its range and value for the next run).
    void RecordsChanged(int count);

signals:
    void CurrentChanged(int record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int PageStep() const;
    bool NavigateByKey(int key);
    bool NavigateByWheel(QWheelEvent* event);
    void AskForRecord();

    QScrollBar* slider_;
    const TelemetryStore& store_;
    QWidget* window_;
    QAction* goToRecord_;
    int wheelAngle_ = 0;
};

}  // namespace corvane
