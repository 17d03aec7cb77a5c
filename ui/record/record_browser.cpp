// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/record/record_browser.h"

#include <QAction>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "model/telemetry_store.h"
#include "ui/common/thumb_style.h"
#include "ui/record/go_to_record_dialog.h"

namespace corvane {
namespace {

// PageStep divides the record count by this, so PgUp and PgDn move a tenth of the records: 250
// records give a step of 25.
constexpr int kPagesPerRecordRange = 10;
// A wheel reports its turn in eighths of a degree; one notch is 15 degrees.
constexpr int kWheelNotch = 120;

}  // namespace

RecordBrowser::RecordBrowser(QScrollBar* slider, const TelemetryStore& store, QWidget* window)
    : QObject(window),
      slider_(slider),
      store_(store),
      window_(window),
      goToRecord_(new QAction("&Go to Record...", window))
{
    setObjectName("RecordBrowser");
    // StrongFocus lets the slider take focus by click or Tab, so its key presses reach the filter
    // installed below.
    slider_->setFocusPolicy(Qt::StrongFocus);
    // The browser outlives the slider it was given.
    GiveContrastingThumb(slider_, this);
    // The filter sees the slider's key presses before QScrollBar handles them.
    slider_->installEventFilter(this);
    connect(slider_, &QScrollBar::valueChanged, this, &RecordBrowser::CurrentChanged);
    goToRecord_->setObjectName("MnuGoToRecord");
    goToRecord_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    goToRecord_->setEnabled(false);
    connect(goToRecord_, &QAction::triggered, this, &RecordBrowser::AskForRecord);
}

int RecordBrowser::Current() const { return slider_->value(); }

void RecordBrowser::GoTo(int n)
{
    // Clamping keeps keys, wheel and dialog within the slider's range; valueChanged, passed on as
    // CurrentChanged, fires only when the value actually changes.
    slider_->setValue(std::clamp(n, slider_->minimum(), slider_->maximum()));
}

void RecordBrowser::TakeWheelOver(const QList<QWidget*>& parts)
{
    for (QWidget* part : parts) {
        part->installEventFilter(this);
    }
}

void RecordBrowser::RecordsChanged(int count)
{
    // With zero records the slider and the action are disabled, but maximum and page step are left
    // as they were.
    slider_->setEnabled(count > 0);
    goToRecord_->setEnabled(count > 0);
    if (count > 0) {
        slider_->setMaximum(count);
        slider_->setPageStep(PageStep());
    }
}

int RecordBrowser::PageStep() const
{
    // Reads the store's count, not the slider's maximum, and never returns less than 1, so 5
    // records still step by one.
    return std::max(1, static_cast<int>(store_.RecordCount) / kPagesPerRecordRange);
}

bool RecordBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == slider_ && event->type() == QEvent::KeyPress) {
        // Keys not handled return false and reach the slider as usual.
        return NavigateByKey(static_cast<QKeyEvent*>(event)->key());
    }
    // Handles wheel events from the slider and from every widget given to TakeWheelOver.
    if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
        return NavigateByWheel(static_cast<QWheelEvent*>(event));
    }
    return QObject::eventFilter(watched, event);
}

// Page Down moves on to later records, as it moves down a list.
bool RecordBrowser::NavigateByKey(int key)
{
    const int value = slider_->value();
    switch (key) {
        case Qt::Key_Left: GoTo(value - 1); return true;
        case Qt::Key_Right: GoTo(value + 1); return true;
        case Qt::Key_PageUp: GoTo(value - PageStep()); return true;
        case Qt::Key_PageDown: GoTo(value + PageStep()); return true;
        case Qt::Key_Home: GoTo(slider_->minimum()); return true;
        case Qt::Key_End: GoTo(slider_->maximum()); return true;
        default: return false;
    }
}

// Turning the wheel towards the user moves on to later records.
bool RecordBrowser::NavigateByWheel(QWheelEvent* event)
{
    if (!slider_->isEnabled()) {
        return false;
    }
    const QPoint angle = event->angleDelta();
    // Vertical movement is used when there is any; otherwise a horizontal wheel or tilt counts
    // instead.
    wheelAngle_ += angle.y() != 0 ? angle.y() : angle.x();
    // The remainder is carried over: a fine-grained wheel sending 40 at a time moves one record on
    // its third event, and a single 200 moves one and keeps 80.
    const int notches = wheelAngle_ / kWheelNotch;
    wheelAngle_ -= notches * kWheelNotch;
    // A positive angle, wheel turned away from the user, moves back to earlier records, hence the
    // minus sign.
    GoTo(slider_->value() - notches);
    // Accepted and consumed, so the widget under the mouse does not also scroll.
    event->accept();
    return true;
}

void RecordBrowser::AskForRecord()
{
    // No dialog while there is nothing to browse.
    if (!slider_->isEnabled()) {
        return;
    }
    auto* dialog = new GoToRecordDialog(slider_->value(), store_.RecordCount, window_);
    connect(dialog, &GoToRecordDialog::RecordChosen, this, &RecordBrowser::GoTo);
    // open() shows the dialog window-modal without blocking; it deletes itself on close, and the
    // choice arrives through GoTo, clamped there.
    dialog->open();
}

}  // namespace corvane
