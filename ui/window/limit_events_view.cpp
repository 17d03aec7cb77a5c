// SPDX-License-Identifier: GPL-3.0-or-later
// Form1's limit events: "Info / Limit Events", whose window lists them and
// goes to an event's record on a double-click, and their count on the
// status bar's right, shown while the definition has limits. Both follow
// the store at every refresh of the window, after a run and as a live
// session grows.
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>

#include "model/telemetry_store.h"
#include "ui/dialogs/limit_events_window.h"
#include "ui/window/form1.h"
#include "ui/window/status_line.h"

namespace corvane {

// The menu item stands before "Go to Record...", after Statistics and
// Frames; the count stands right of the definition's name.
void Form1::BuildLimitEvents()
{
    MnuLimitEvents = new QAction("Limit &Events", MnuInfo);
    MnuLimitEvents->setObjectName("MnuLimitEvents");
    connect(MnuLimitEvents, &QAction::triggered, this, &Form1::OnMnuLimitEvents);
    MnuInfo->insertAction(MnuGoToRecord, MnuLimitEvents);
    limitEventsFact_ = new QLabel;
    limitEventsFact_->setObjectName("LimitEventsFact");
    statusLine_->AddFact(limitEventsFact_);
    ShowLimitEvents();
}

void Form1::ShowLimitEvents()
{
    limitEventsFact_->setVisible(HasLimits(store_.Definition));
    limitEventsFact_->setText(LimitEventsText(store_.LimitEvents.size()));
    if (limitEvents_ != nullptr) {
        limitEvents_->Refresh();
    }
}

LimitEventsWindow* Form1::LimitEvents() const { return limitEvents_; }

void Form1::OnMnuLimitEvents()
{
    if (limitEvents_ != nullptr && limitEvents_->isVisible()) {
        BringForward(limitEvents_);
        return;
    }
    limitEvents_ = new LimitEventsWindow(store_, this);
    connect(limitEvents_, &LimitEventsWindow::RecordActivated, this, &Form1::GoToRecord);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        limitEvents_->move(screen->availableGeometry().center() - limitEvents_->rect().center());
    }
    limitEvents_->show();
}

}  // namespace corvane
