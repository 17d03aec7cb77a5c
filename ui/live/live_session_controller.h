// SPDX-License-Identifier: GPL-3.0-or-later
// The window's live session: "Connect..." and "Disconnect", the session
// itself and its part of the status bar. A worker thread reads the source
// (connecting, waiting, reconnecting) and hands the bytes over; the session
// decodes them on the window's thread into the window's tables, so the
// views never see a table being written. The views are refreshed at most
// about ten times a second.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "runs/live_loop.h"
#include "ui/live/connect_dialog.h"
#include "ui/live/limit_notifier.h"
#include "ui/live/live_alarms.h"
#include "ui/live/live_status_text.h"

QT_BEGIN_NAMESPACE
class QAction;
class QMenu;
QT_END_NAMESPACE

namespace corvane {

class ByteSource;
class FrameSharing;
class LiveView;
struct TelemetryStore;

// The arguments of `corvane --connect SOURCE [--record-dir DIR] [--init TEXT]
// [--kiss-exit] [--reconnect-after SECONDS]`; nullopt without --connect, or
// with `error` set when they are not valid.
std::optional<LiveConnection> ParseConnectArguments(const QStringList& arguments, QString& error);

class LiveSessionController : public QObject, private LiveSessionHost {
    Q_OBJECT
public:
    using ConnectionChooser = std::function<std::optional<LiveConnection>(QWidget* parent)>;

    // Shows its sessions in `view`; they decode into `store`.
    LiveSessionController(LiveView& view, TelemetryStore& store, QObject* parent);
    ~LiveSessionController() override;

    // Adds "Connect..." and "Disconnect" to `menu`.
    void AddMenuActions(QMenu* menu);
    void SetConnectionChooser(ConnectionChooser chooser) { chooser_ = std::move(chooser); }
    // Where changes to red are told; the desktop's notifications unless set.
    void SetNotifier(std::unique_ptr<LimitNotifier> notifier) { notifier_ = std::move(notifier); }

    // Starts a session; false (and the reason in the status bar) when
    // something else is running.
    bool Start(const LiveConnection& connection);
    // Ends the session cleanly: every byte received is decoded and recorded
    // and the files are written.
    void Stop();
    bool IsRunning() const { return session_ != nullptr; }

    const LiveStatus& Status() const { return status_; }
    // Every session so far wrote every file it had to.
    bool AllWritten() const { return allWritten_; }
    const std::vector<LiveSessionResult>& EndedSessions() const { return ended_; }
    // The counts of the running session, else of the last one that ended;
    // nullopt before any.
    std::optional<LiveCounts> LastCounts() const;

private:
    struct Event;
    class Feed;
    class Observer;

    void OnConnect();
    void Post(Event event);
    void Drain();
    void Handle(Event& event);
    void FinishSession();
    void JoinWorker();
    void ScheduleRefresh();
    void RefreshView();
    void ShowStatus();
    void UpdateActions();

    // LiveSessionHost
    bool WriteTlm() const override;
    std::string CallSign() const override;
    void SessionStarted(const std::string& recordingPath) override;
    void FrameDecoded(const TelemetryStore& store, const FrameVerdict& verdict) override;
    void SessionEnded(const TelemetryStore& store, const LiveSessionResult& result) override;
    void RecordingFailed(const std::string& path, int error, std::int64_t atMs) override;
    void RecordingResumed(const RecordingGap& gap) override;

    LiveView& view_;
    TelemetryStore& store_;
    ConnectionChooser chooser_;
    std::unique_ptr<LimitNotifier> notifier_;
    // The last session's alarms: kept after it ends, while its programs
    // may still run.
    std::unique_ptr<LiveAlarms> alarms_;
    // Where the running session's frames are shared, if anywhere.
    std::shared_ptr<FrameSharing> sharing_;
    QAction* connect_ = nullptr;
    QAction* disconnect_ = nullptr;
    LiveStatus status_;
    // The status as last said in full: a change of state is news, fresher
    // counts are not.
    LiveStatus said_;

    std::unique_ptr<ByteSource> source_;
    std::unique_ptr<Feed> feed_;
    std::unique_ptr<Observer> observer_;
    std::unique_ptr<LiveSession> session_;
    std::thread worker_;
    std::atomic<bool> stopRequested_{false};

    std::mutex eventsMutex_;
    std::deque<Event> events_;
    std::size_t backlogBytes_ = 0;
    std::condition_variable backlogFreed_;
    bool drainPosted_ = false;

    QTimer refreshTimer_;
    QTimer clockTimer_;
    QElapsedTimer sinceRefresh_;
    bool allWritten_ = true;
    std::vector<LiveSessionResult> ended_;
};

}  // namespace corvane
