// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/live/live_session_controller.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <algorithm>
#include <cstring>
#include <variant>

#include "io/byte_source.h"
#include "io/live_source.h"
#include "model/telemetry_store.h"
#include "runs/frame_sharing.h"
#include "runs/live_arguments.h"
#include "runs/run_texts.h"
#include "ui/common/file_names.h"
#include "ui/common/start_options.h"
#include "ui/inspector/frame_inspector.h"
#include "ui/live/live_view.h"

namespace corvane {
namespace {

// The views follow the session at most this often (about ten times a
// second), so a frame is on screen well within 100 ms of its arrival.
constexpr qint64 kRefreshIntervalMs = 80;
// The age of the last frame and the reconnect countdown tick this often.
constexpr int kClockIntervalMs = 1000;
// The reader waits while this much is handed over and not yet decoded, so
// a source faster than the window holds memory flat (the TNC's own buffers
// and the socket take the rest).
constexpr std::size_t kLargestBacklogBytes = 4 * 1024 * 1024;

QString ReasonText(SessionEnd end)
{
    switch (end) {
        case SessionEnd::Duration: return "time is up";
        case SessionEnd::Idle: return "idle";
        case SessionEnd::EndOfInput: return "end of input";
        case SessionEnd::Stopped: return "disconnected";
        case SessionEnd::Rotation: return "table full";
        case SessionEnd::Replaced: return "log replaced";
        case SessionEnd::Resumed: return "recording again";
        case SessionEnd::Unusable: return "not a serial port";
    }
    // Reached only for a value outside the listed ones, which yields empty text.
    return {};
}

}  // namespace

std::optional<LiveConnection> ParseConnectArguments(const QStringList& arguments, QString& error)
{
    std::vector<std::string> words;
    // Starts at 1 to skip the program's own name. Each argument is converted to the file system's
    // encoding before parsing.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        words.push_back(ToFileSystem(arguments[i]));
    }
    const StartOptions given = ParseStartOptions(words);
    std::string source;
    LiveArguments taken;
    bool optionGiven = false;
    bool staleAfterGiven = false;
    for (const GivenOption& option : given.Connect) {
        // A later --connect replaces an earlier one. Any other option found here marks that a
        // connect option was given.
        if (option.Name == "--connect") {
            source = option.Value;
            continue;
        }
        optionGiven = true;
        staleAfterGiven = staleAfterGiven || option.Name == "--stale-after";
        const LiveOption& live = *FindLiveOption(option.Name, /*unattended=*/false);
        // Parsing stops at the first refused option, and its text becomes the error.
        if (const auto refused = TakeLiveOption(live, option.Value, taken)) {
            error = QString::fromStdString(LiveArgumentErrorText(*refused));
            return std::nullopt;
        }
    }
    // A missing value is reported only after the loop, so a refused option met earlier takes
    // precedence.
    if (!given.ValueMissing.empty()) {
        error = QString::fromStdString(given.ValueMissing) + " needs a value";
        return std::nullopt;
    }
    // Without --connect and without other connect options, nullopt comes back with error
    // untouched: a plain start with no live session. Connect options without --connect are an
    // error.
    if (source.empty()) {
        if (optionGiven) {
            error =
                "--record-dir, --init, --kiss-exit, --reconnect-after and --stale-after need "
                "--connect";
        }
        return std::nullopt;
    }
    // The source text is parsed together with the options already taken.
    const LiveSourceParse parsed = LiveSourceOf(source, taken);
    if (std::holds_alternative<LiveSourceError>(parsed)) {
        error = "--connect needs tcp:HOST:PORT, serial:DEVICE[:BAUD] or follow:FILE, not " +
                FromFileSystem(source);
        return std::nullopt;
    }
    LiveConnection connection{std::get<LiveSourceSpec>(parsed),
                              FromFileSystem(taken.Loop.RecordFolder),
                              taken.Loop.ReconnectAfterSeconds};
    // StaleAfterSeconds stays unset unless --stale-after was given, so Start falls back to the
    // window's own setting.
    if (staleAfterGiven) {
        connection.StaleAfterSeconds = taken.Loop.StaleAfterSeconds;
    }
    return connection;
}

// What the worker hands to the window's thread, in the order it happened.
struct LiveSessionController::Event {
    enum class Kind { Data, Lost, Restart, End, Connected, Disconnected, Retry };
    // Data is the default, so a received chunk needs no kind given.
    explicit Event(Kind what = Kind::Data) : What(what) {}

    Kind What;
    // Copied because the worker's span is only borrowed for the call, while the event is handled
    // later on the window's thread.
    std::vector<std::uint8_t> Bytes;
    std::int64_t AtMs = 0;
    SessionEnd How = SessionEnd::Stopped;
    QString Reason;
    // Used only by Retry.
    int DelayMs = 0;
};

// The loop's feed on the worker: every call becomes an event.
class LiveSessionController::Feed final : public LiveFeed {
public:
    explicit Feed(LiveSessionController& owner) : owner_(owner) {}

    // Runs on the worker thread. Post may block here while the backlog is full.
    void Receive(std::span<const std::uint8_t> bytes, std::int64_t arrivalMs) override
    {
        Event event;
        event.Bytes.assign(bytes.begin(), bytes.end());
        event.AtMs = arrivalMs;
        owner_.Post(std::move(event));
    }
    void ConnectionLost() override { owner_.Post(Event(Event::Kind::Lost)); }
    void Restart(SessionEnd why, std::int64_t startMs) override
    {
        Event event(Event::Kind::Restart);
        event.How = why;
        event.AtMs = startMs;
        owner_.Post(std::move(event));
    }
    void End(SessionEnd how) override
    {
        Event event(Event::Kind::End);
        event.How = how;
        owner_.Post(std::move(event));
        // Set after posting, so once Ended() is true the End event is already queued.
        ended_ = true;
    }
    bool Ended() const override { return ended_; }

private:
    LiveSessionController& owner_;
    bool ended_ = false;
};

class LiveSessionController::Observer final : public LiveLoopObserver {
public:
    explicit Observer(LiveSessionController& owner) : owner_(owner) {}

    // Read from the worker thread, which is why the flag is atomic.
    bool StopRequested() const override { return owner_.stopRequested_; }
    void Connected() override { owner_.Post(Event(Event::Kind::Connected)); }
    void Disconnected(std::string_view reason) override
    {
        Event event(Event::Kind::Disconnected);
        event.Reason = QString::fromLocal8Bit(reason.data(), static_cast<qsizetype>(reason.size()));
        owner_.Post(std::move(event));
    }
    void RetryScheduled(int delayMs) override
    {
        Event event(Event::Kind::Retry);
        event.DelayMs = delayMs;
        owner_.Post(std::move(event));
    }
    // A silent link is reported as a disconnection with a fixed reason. The state shown is left as
    // it is.
    void LinkSilent() override
    {
        Event event(Event::Kind::Disconnected);
        event.Reason = "no byte for a while: reconnecting";
        owner_.Post(std::move(event));
    }

private:
    LiveSessionController& owner_;
};

LiveSessionController::LiveSessionController(LiveView& view, TelemetryStore& store, QObject* parent)
    : QObject(parent),
      view_(view),
      store_(store),
      chooser_(ChooseConnection),
      notifier_(MakeDesktopNotifier())
{
    // Single-shot, so that ScheduleRefresh picks each delay. The clock timer repeats every second
    // and, through ShowStatus, also drives the alarm ticks.
    refreshTimer_.setSingleShot(true);
    connect(&refreshTimer_, &QTimer::timeout, this, &LiveSessionController::RefreshView);
    clockTimer_.setInterval(kClockIntervalMs);
    connect(&clockTimer_, &QTimer::timeout, this, &LiveSessionController::ShowStatus);
}

// Stop joins the worker before the members it uses are destroyed. Destroying a joinable
// std::thread would call std::terminate.
LiveSessionController::~LiveSessionController() { Stop(); }

void LiveSessionController::AddMenuActions(QMenu* menu)
{
    connect_ = menu->addAction("&Connect...", this, &LiveSessionController::OnConnect);
    connect_->setObjectName("MenuFileConnect");
    disconnect_ = menu->addAction("&Disconnect", this, &LiveSessionController::Stop);
    disconnect_->setObjectName("MenuFileDisconnect");
    // Disconnect starts disabled unless a session is already running.
    UpdateActions();
}

void LiveSessionController::UpdateActions()
{
    if (disconnect_ != nullptr) {
        disconnect_->setEnabled(IsRunning());
    }
}

void LiveSessionController::OnConnect()
{
    if (!view_.MayStart("Connect")) {
        return;
    }
    // A missing chooser or a cancelled dialog does nothing.
    if (const auto connection = chooser_ ? chooser_(view_.ViewWidget()) : std::nullopt) {
        Start(*connection);
    }
}

bool LiveSessionController::Start(const LiveConnection& connection)
{
    // Repeated here because Start is public and may be called without OnConnect.
    if (!view_.MayStart("Connect")) {
        return false;
    }
    source_ = MakeLiveSource(connection.Source);
    status_ = {};
    // Cleared together with status_, so the news comparison starts fresh for this session.
    said_ = {};
    status_.Source = QString::fromStdString(source_->Name());
    status_.State = LiveState::Connecting;
    stopRequested_ = false;
    // EndedSessions and AllWritten describe only the parts of this session from here on.
    ended_.clear();
    allWritten_ = true;
    view_.LiveSessionBegins();
    AlarmSettings alarms = view_.Alarms();
    // A --stale-after from the command line overrides the window's setting.
    alarms.StaleAfterSeconds = connection.StaleAfterSeconds.value_or(alarms.StaleAfterSeconds);
    // The previous session's alarms, kept until now, are replaced here.
    alarms_ = std::make_unique<LiveAlarms>(view_, *notifier_, alarms);
    // Sharing is captured once, when the session starts.
    sharing_ = view_.Sharing();
    LiveOptions options;
    options.RecordFolder = ToFileSystem(connection.RecordFolder);
    options.Resync = view_.ResyncChecked();
    options.ReconnectAfterSeconds = connection.ReconnectAfterSeconds;
    LiveSessionHost& host = *this;
    SessionPlace place = PlaceFor(*source_, options);
    place.Definition = view_.Definition();
    session_ = std::make_unique<LiveSession>(host, std::move(place), NowUnixMs(), &store_,
                                             &view_.FrameList().Index());
    feed_ = std::make_unique<Feed>(*this);
    observer_ = std::make_unique<Observer>(*this);
    // The options are copied into the thread. source_, feed_ and observer_ must exist before the
    // thread starts, and FinishSession resets them only after a join.
    worker_ = std::thread([this, options] { RunLiveFeed(*source_, *feed_, *observer_, options); });
    clockTimer_.start();
    UpdateActions();
    // Shows the Connecting state straight away.
    RefreshView();
    return true;
}

void LiveSessionController::Stop()
{
    if (!IsRunning()) {
        return;
    }
    {
        // Setting the flag under the mutex means a Post waiting on backlogFreed_ cannot miss it
        // between testing its predicate and going to sleep.
        const std::lock_guard lock(eventsMutex_);
        stopRequested_ = true;
    }
    // Wakes a worker blocked in Post so it can finish posting and return.
    backlogFreed_.notify_all();
    JoinWorker();
    // The worker has posted everything it received, its end last; the
    // drain finishes the session.
    Drain();
    // Drain has already finished the session if the worker's End arrived. Otherwise FinishSession
    // ends it as Stopped.
    if (IsRunning()) {
        FinishSession();
    }
}

void LiveSessionController::JoinWorker()
{
    if (worker_.joinable()) {
        worker_.join();
    }
}

void LiveSessionController::Post(Event event)
{
    bool wake = false;
    {
        std::unique_lock lock(eventsMutex_);
        // The worker waits while 4 MiB or more lies undecoded. An event is still added once below
        // the limit, so the backlog may go over by one event: 4 MiB - 1 plus a 64 KiB chunk is
        // accepted.
        backlogFreed_.wait(
            lock, [this] { return backlogBytes_ < kLargestBacklogBytes || stopRequested_; });
        backlogBytes_ += event.Bytes.size();
        events_.push_back(std::move(event));
        // Only the first event since the last drain queues a Drain call; later events ride along
        // with it.
        wake = !drainPosted_;
        drainPosted_ = true;
    }
    if (wake) {
        // Queued, so Drain runs in the controller's thread's event loop rather than on the worker.
        QMetaObject::invokeMethod(this, &LiveSessionController::Drain, Qt::QueuedConnection);
    }
}

void LiveSessionController::Drain()
{
    std::deque<Event> events;
    {
        const std::lock_guard lock(eventsMutex_);
        // The queue is swapped out under the lock and handled outside it, so the worker can keep
        // posting while the frames decode.
        events.swap(events_);
        drainPosted_ = false;
        // Everything queued has been taken, so the backlog is zero and a waiting worker is woken.
        backlogBytes_ = 0;
    }
    backlogFreed_.notify_all();
    for (Event& event : events) {
        // Events left over after the session was finished are dropped.
        if (session_ == nullptr) {
            break;
        }
        Handle(event);
    }
    // The session ended on the worker's End event. The join waits for the worker to return before
    // the session is torn down.
    if (session_ != nullptr && session_->Ended()) {
        JoinWorker();
        FinishSession();
        return;
    }
    // Otherwise the views follow within the refresh interval.
    ScheduleRefresh();
}

void LiveSessionController::Handle(Event& event)
{
    switch (event.What) {
        case Event::Kind::Data:
            session_->Receive(event.Bytes, event.AtMs);
            status_.Bytes += event.Bytes.size();
            break;
        case Event::Kind::Lost: session_->ConnectionLost(); break;
        case Event::Kind::Restart: session_->Restart(event.How, event.AtMs); break;
        case Event::Kind::End:
            session_->End(event.How);
            status_.Reason = ReasonText(event.How);
            break;
        case Event::Kind::Connected:
            status_.State = LiveState::Connected;
            status_.Reason.clear();
            break;
        case Event::Kind::Disconnected: status_.Reason = event.Reason; break;
        case Event::Kind::Retry:
            status_.State = LiveState::Reconnecting;
            // Stored as an absolute UTC time, so the clock ticks can count down to it.
            status_.RetryAt = QDateTime::currentDateTimeUtc().addMSecs(event.DelayMs);
            break;
    }
    // The age of the last frame is refreshed after every event, whatever its kind.
    if (const auto lastFrameMs = session_->LastFrameMs()) {
        status_.LastFrameAt = QDateTime::fromMSecsSinceEpoch(*lastFrameMs, Qt::UTC);
    }
}

// The worker has been joined.
void LiveSessionController::FinishSession()
{
    // Reached without an End event, for example after Stop, so the session is closed as Stopped.
    if (!session_->Ended()) {
        session_->End(SessionEnd::Stopped);
    }
    // Reflects this session only, since Start reset the flag.
    allWritten_ = session_->AllWritten();
    session_.reset();
    feed_.reset();
    observer_.reset();
    source_.reset();
    status_.State = LiveState::Closed;
    {
        // Events posted after the end are discarded, and the backlog is zeroed for the next
        // session.
        const std::lock_guard lock(eventsMutex_);
        events_.clear();
        backlogBytes_ = 0;
    }
    clockTimer_.stop();
    refreshTimer_.stop();
    // alarms_ itself is kept; only its stale marks are cleared.
    alarms_->SessionEnded();
    RefreshView();
    UpdateActions();
}

void LiveSessionController::ScheduleRefresh()
{
    if (refreshTimer_.isActive()) {
        return;
    }
    // With no earlier refresh, since equals the interval and the delay is 0. After 30 ms the wait
    // is 50 ms; after 200 ms it is clamped to 0.
    const qint64 since = sinceRefresh_.isValid() ? sinceRefresh_.elapsed() : kRefreshIntervalMs;
    refreshTimer_.start(static_cast<int>(std::max<qint64>(0, kRefreshIntervalMs - since)));
}

void LiveSessionController::RefreshView()
{
    // Timing starts before the work, so the interval is measured from start to start.
    sinceRefresh_.start();
    status_.Records = store_.RecordCount;
    if (session_ != nullptr) {
        status_.Frames = session_->FrameCount();
        // Frames are appended to the list only while a session exists.
        view_.FrameList().FramesAppended();
    }
    ShowStatus();
    view_.ShowLiveStore(LastCounts());
}

void LiveSessionController::ShowStatus()
{
    // Alarms tick only while running. ShowStatus is also called on refreshes and on recording
    // notices, so ticks can come more often than once a second.
    if (alarms_ && IsRunning()) {
        alarms_->Tick(NowUnixMs());
    }
    const QString text = LiveStatusText(status_, QDateTime::currentDateTimeUtc());
    // A change of state is announced; otherwise the status bar text is updated in place.
    if (IsNewsSince(said_, status_)) {
        view_.SayInStatusBar(text);
        said_ = status_;
    } else {
        view_.RefreshStatusBar(text);
    }
}

bool LiveSessionController::WriteTlm() const { return view_.WriteTlm(); }

std::string LiveSessionController::CallSign() const { return view_.CallSign(); }

void LiveSessionController::SessionStarted(const std::string& recordingPath)
{
    // A new part starts with empty tables, so the alarm event cursor goes back to 0.
    alarms_->PartStarted();
    view_.LivePartStarted(recordingPath);
}

void LiveSessionController::FrameDecoded(const TelemetryStore& store, const FrameVerdict& verdict)
{
    // Runs on the window's thread, from inside session_->Receive.
    alarms_->FrameDecoded(store, verdict, NowUnixMs());
    if (sharing_) {
        sharing_->Offer(store, verdict);
    }
}

void LiveSessionController::SessionEnded(const TelemetryStore& store,
                                         const LiveSessionResult& result)
{
    // Every part's result is kept; LastCounts uses the last one.
    ended_.push_back(result);
    view_.LivePartEnded(store, result.Live.Framing);
    if (!result.AllWritten()) {
        // Only the first path that failed is shown.
        view_.ShowCannotWrite(result.FailedPaths.front());
    }
}

// The recording's path is in view below the chart: the notice, which leads
// the session's message, says only what happened.
void LiveSessionController::RecordingFailed(const std::string& /*path*/, int error,
                                            std::int64_t /*atMs*/)
{
    // Stays until writing works again; a new recording is tried every few
    // seconds.
    status_.RecordingNotice =
        QString("Cannot record: %1; retrying").arg(QString::fromLocal8Bit(std::strerror(error)));
    // Shown immediately rather than waiting for the next clock tick.
    ShowStatus();
}

void LiveSessionController::RecordingResumed(const RecordingGap& gap)
{
    const auto utc = [](std::int64_t ms) {
        // Only the time of day is shown, so a gap across midnight shows no dates.
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString("HH:mm:ss");
    };
    status_.RecordingNotice = QString("Recording again; nothing recorded from %1 to %2 UTC")
                                  .arg(utc(gap.FromMs), utc(gap.ToMs));
    ShowStatus();
}

std::optional<LiveCounts> LiveSessionController::LastCounts() const
{
    // The running session's counts come first; the last ended part is used only when none is
    // running.
    if (session_ != nullptr) {
        return session_->Counts();
    }
    if (!ended_.empty()) {
        return ended_.back().Live;
    }
    return std::nullopt;
}

}  // namespace corvane
