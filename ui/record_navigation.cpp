// SPDX-License-Identifier: GPL-3.0-or-later
// Moving through the records of Form1 beyond the slider's own clicks: keys
// on the focused slider (Left/Right one record, PgUp/PgDn a tenth of them,
// Home/End), the mouse wheel over the record view (one record a notch), and
// "Go to Record..." (Ctrl+G).
#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "model/telemetry_store.h"
#include "ui/form1.h"
#include "ui/go_to_record_dialog.h"

namespace corvane {
namespace {

constexpr int kPagesPerRecordRange = 10;
// A wheel reports its turn in eighths of a degree; one notch is 15 degrees.
constexpr int kWheelNotch = 120;

}  // namespace

void Form1::BuildNavigation()
{
    HScroll1->setFocusPolicy(Qt::StrongFocus);
    HScroll1->installEventFilter(this);
    // The record view is everything above the chart's frame; its boxes take
    // wheel events for themselves, so each part is watched.
    for (QWidget* part : centralWidget()->findChildren<QWidget*>()) {
        if (part->mapTo(centralWidget(), QPoint()).y() < Frame1->y()) {
            part->installEventFilter(this);
        }
    }
    MnuGoToRecord = new QAction("&Go to Record...", this);
    MnuGoToRecord->setObjectName("MnuGoToRecord");
    MnuGoToRecord->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    MnuGoToRecord->setEnabled(false);
    connect(MnuGoToRecord, &QAction::triggered, this, &Form1::OnMnuGoToRecord);
    MnuInfo->insertAction(MnuAbout, MnuGoToRecord);
}

int Form1::RecordPageStep() const
{
    return std::max(1, static_cast<int>(store_.RecordCount) / kPagesPerRecordRange);
}

void Form1::GoToRecord(int n)
{
    HScroll1->setValue(std::clamp(n, HScroll1->minimum(), HScroll1->maximum()));
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == HScroll1 && event->type() == QEvent::KeyPress) {
        return NavigateByKey(static_cast<QKeyEvent*>(event)->key());
    }
    if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
        return NavigateByWheel(static_cast<QWheelEvent*>(event));
    }
    return QMainWindow::eventFilter(watched, event);
}

// Page Down moves on to later records, as it moves down a list.
bool Form1::NavigateByKey(int key)
{
    const int value = HScroll1->value();
    switch (key) {
        case Qt::Key_Left: GoToRecord(value - 1); return true;
        case Qt::Key_Right: GoToRecord(value + 1); return true;
        case Qt::Key_PageUp: GoToRecord(value - RecordPageStep()); return true;
        case Qt::Key_PageDown: GoToRecord(value + RecordPageStep()); return true;
        case Qt::Key_Home: GoToRecord(HScroll1->minimum()); return true;
        case Qt::Key_End: GoToRecord(HScroll1->maximum()); return true;
        default: return false;
    }
}

// Turning the wheel towards the user moves on to later records.
bool Form1::NavigateByWheel(QWheelEvent* event)
{
    if (!HScroll1->isEnabled()) {
        return false;
    }
    const QPoint angle = event->angleDelta();
    wheelAngle_ += angle.y() != 0 ? angle.y() : angle.x();
    const int notches = wheelAngle_ / kWheelNotch;
    wheelAngle_ -= notches * kWheelNotch;
    GoToRecord(HScroll1->value() - notches);
    event->accept();
    return true;
}

void Form1::OnMnuGoToRecord()
{
    if (!HScroll1->isEnabled()) {
        return;
    }
    auto* dialog = new GoToRecordDialog(HScroll1->value(), store_.RecordCount, this);
    connect(dialog, &GoToRecordDialog::RecordChosen, this, &Form1::GoToRecord);
    dialog->open();
}

}  // namespace corvane
