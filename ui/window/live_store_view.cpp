// SPDX-License-Identifier: GPL-3.0-or-later
// Form1 as the view of a live session: its settings and status bar for the
// session, and the refresh of the window and Statistics as the store grows.
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>

#include "model/telemetry_store.h"
#include "ui/common/file_names.h"
#include "ui/dialogs/statistics_window.h"
#include "ui/inspector/frame_inspector.h"
#include "ui/window/form1.h"
#include "ui/window/status_line.h"

namespace corvane {
void Form1::SayInStatusBar(const QString& text) { statusLine_->Say(text); }

void Form1::RefreshStatusBar(const QString& text) { statusLine_->Refresh(text); }

void Form1::LiveSessionBegins()
{
    InitChannels();
    // Statistics shows the session's counts until a file run replaces them.
    liveShown_ = true;
    shownCount_ = 0;
}

void Form1::LivePartStarted(const std::string& recordingPath)
{
    SetCurrentLog(recordingPath);
    const QString recording = FromFileSystem(recordingPath);
    Text4->setText(recording);
    // A rotation starts afresh at the first record of the new session.
    HScroll1->setValue(0);
    shownCount_ = 0;
    chartedChannel_ = -1;
    inspector_->Restarted(recordingPath);
    KeepLivePartStarted(recordingPath);
    viewLogName_ = QFileInfo(recording).fileName();
    if (StatisticsWindow* statistics = Statistics()) {
        statistics->ShowLogName(viewLogName_);
    }
}

void Form1::ShowLiveStore(const std::optional<LiveCounts>& counts)
{
    ShowStore(StoreRefresh::Grown);
    KeepLiveStore();
    if (StatisticsWindow* statistics = Statistics()) {
        // After the session has ended too: its last counts stay in view.
        statistics->ShowReport(store_, counts ? counts->Framing : FramingCounts{},
                               counts ? &*counts : nullptr);
    }
}

}  // namespace corvane
