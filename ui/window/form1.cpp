// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include "model/telemetry_store.h"
#include "output/product_info.h"
#include "runs/background_archive.h"
#include "runs/file_run.h"
#include "runs/run_texts.h"
#include "ui/chart/channel_chart.h"
#include "ui/chart/chart_menu.h"
#include "ui/chart/chart_selection.h"
#include "ui/common/client_area.h"
#include "ui/common/client_scroll.h"
#include "ui/common/user_settings.h"
#include "ui/common/window_controls.h"
#include "ui/common/window_style.h"
#include "ui/dialogs/info_window.h"
#include "ui/dialogs/limit_events_window.h"
#include "ui/dialogs/statistics_window.h"
#include "ui/inspector/frame_inspector.h"
#include "ui/live/live_session_controller.h"
#include "ui/record/record_browser.h"
#include "ui/record/record_panel.h"
#include "ui/window/call_sign_box.h"
#include "ui/window/recent_log_menu.h"
#include "ui/window/status_line.h"
#include "ui/window/window_placement.h"

namespace corvane {
namespace {

// Where "Resynchronise on Every FEND" and "Hold Last Values" are kept in the
// settings store.
constexpr const char* kResyncKey = "resyncEveryFend";
constexpr const char* kHoldLastValuesKey = "holdLastValues";
// Added to the start hint at a start without a call sign, as at the first
// start in a folder.
constexpr const char* kCallSignHint = "; your call sign (bottom left) goes into every TLM row";

// The client area below the menu bar, in twips, at the window's default
// and smallest size.
constexpr int kAreaWidth = 11415;
constexpr int kAreaHeight = 7725;
constexpr int kRuleLength = 11400;
// The window's end of the top row, right of the record panel's boxes: the
// slider, and the position, wide enough for "#32767 / 32767".
constexpr int kSliderHeight = 255;
constexpr int kSliderLeft = 8745;
constexpr int kSliderWidth = 975;
constexpr int kPositionLeft = 9795;
constexpr int kPositionWidth = 1500;
// A run decodes for this long between two passes of the event loop: often
// enough for a live window, rarely enough to decode at nearly the batch
// command's speed.
constexpr qint64 kSliceTimeMs = 15;
// The clock is read after every so many bytes: a fraction of a millisecond
// of decoding for the densest log.
constexpr std::size_t kSliceBytes = 64 * 1024;
// The progress in the status bar follows every so many slices: about six
// times a second.
constexpr int kSlicesPerProgress = 10;

QFrame* MakeRule(QWidget* parent, const char* name, int top)
{
    auto* rule = MakeControl<QFrame>(parent, name, 0, top, kRuleLength, 30);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    return rule;
}

}  // namespace

Form1::Form1(TelemetryStore& store, QWidget* parent)
    : QMainWindow(parent),
      store_(store),
      decoder_(store),
      feed_(new QTimer(this)),
      chooser_(ChooseLogFile),
      live_(new LiveSessionController(*this, store, this))
{
    // A zero interval: the run takes its next slice once the events queued
    // meanwhile are handled.
    feed_->setInterval(0);
    connect(feed_, &QTimer::timeout, this, &Form1::FeedRun);
    BuildWindow();
    Load();
    KeepWindowPlacement(this);
}

Form1::~Form1()
{
    live_->Stop();
    // Everything handed over is written before the window goes.
    background_.reset();
    delete statistics_;
    delete info_;
    if (run_ != nullptr) {
        run_.reset();
        QGuiApplication::restoreOverrideCursor();
    }
}

void Form1::BuildWindow()
{
    setObjectName("Form1");
    setWindowTitle(kProductName);
    setAcceptDrops(true);
    setFont(SansFont(kSmallPointSize));
    auto* area = new ClientArea(kAreaWidth, kAreaHeight);
    area->setObjectName("Area");
    auto* scroll = new ClientScroll(area, this);
    scroll->setObjectName("AreaScroll");
    setCentralWidget(scroll);
    BuildRecordPanel(area);
    BuildChartFrame(area);
    BuildBottomRow(area);
    LetTheChartTakeExtraRoom(area);
    browser_ = new RecordBrowser(HScroll1, store_, this);
    BuildMenus();
    BuildNavigation(area);
    statusLine_ = new StatusLine(*statusBar(), this);
    BuildDefinitionMenu();
    BuildAlarmMenu();
    BuildShareMenu();
    BuildArchiveMenu();
    BuildLimitEvents();
    resize(sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - QRect(QPoint(), sizeHint()).center());
    }
}

// The panel's boxes and the window's slider share the top row above the
// panel's frames.
void Form1::BuildRecordPanel(QWidget* area)
{
    record_ = new RecordPanel(this);
    record_->BuildTopRowBoxes(area);
    BuildSliderAndRules(area);
    record_->BuildFrames(area);
    connect(record_, &RecordPanel::ChannelChosen, this, &Form1::OnOptionClick);
}

void Form1::BuildSliderAndRules(QWidget* area)
{
    HScroll1 = MakeControl<QScrollBar>(area, "HScroll1", kSliderLeft, kTopRowTop, kSliderWidth,
                                       kSliderHeight);
    HScroll1->setOrientation(Qt::Horizontal);
    HScroll1->setRange(1, 1);
    HScroll1->setValue(1);
    HScroll1->setEnabled(false);
    connect(HScroll1, &QScrollBar::valueChanged, this, &Form1::OnSliderChange);
    Text2 = MakeButtonFaceBox(area, "Text2", kPositionLeft, kTopRowTop, kPositionWidth,
                              kTopRowHeight, palette().color(QPalette::WindowText));
    Text2->setFrame(false);
    Line1 = MakeRule(area, "Line1", 0);
    Line2 = MakeRule(area, "Line2", 480);
}

void Form1::BuildChartFrame(QWidget* area)
{
    Frame1 = MakeControl<QGroupBox>(area, "Frame1", 120, 3240, 11175, 3975);
    Frame1->setFont(SansFont(kLargePointSize, true));
    MSChart1 = MakeControl<ChannelChart>(Frame1, "MSChart1", 120, 240, 10935, 3615);
}

void Form1::BuildBottomRow(QWidget* area)
{
    callSign_ = new CallSignBox(area, this);
    connect(callSign_, &CallSignBox::CannotWrite, record_, &RecordPanel::ShowCannotWrite);
    Text4 =
        MakeButtonFaceBox(area, "Text4", 2280, 7320, 9015, 285, palette().color(QPalette::Text));
    Text4->setFrame(false);
}

// Extra width goes to the chart and is shared by the address and hex-line
// boxes and the record slider; extra height goes to the chart.
void Form1::LetTheChartTakeExtraRoom(ClientArea* area)
{
    record_->ShareExtraWidth(*area);
    // The slider shares the extra width with the hex line, so a big log
    // gets more of the slider's pixels than the default size gives it.
    constexpr double kTwoThirds = 2.0 / 3.0;
    area->Follow(HScroll1, {.MoveX = kTwoThirds, .GrowX = 1.0 - kTwoThirds});
    area->Follow(Text2, {.MoveX = 1.0});
    area->Follow(Line1, {.GrowX = 1.0});
    area->Follow(Line2, {.GrowX = 1.0});
    area->Follow(Frame1, {.GrowX = 1.0, .GrowY = 1.0});
    area->Follow(MSChart1, {.GrowX = 1.0, .GrowY = 1.0});
    callSign_->Follow(*area, {.MoveY = 1.0});
    area->Follow(Text4, {.GrowX = 1.0, .MoveY = 1.0});
}

void Form1::BuildMenus()
{
    MnuFile = menuBar()->addMenu("&File");
    MnuFile->setObjectName("MnuFile");
    MenuFileOpen = MnuFile->addAction("&Open", QKeySequence::Open, this, &Form1::OnMenuFileOpen);
    MenuFileOpen->setObjectName("MenuFileOpen");
    MenuFileRecent = new RecentLogMenu(MnuFile);
    MnuFile->addMenu(MenuFileRecent);
    connect(MenuFileRecent, &RecentLogMenu::LogChosen, this, &Form1::OpenLog);
    connect(MenuFileRecent, &RecentLogMenu::LogMissing, this,
            [this](const QString& message) { statusLine_->Say(message); });
    connect(MenuFileOpen, &QAction::enabledChanged, MenuFileRecent, &RecentLogMenu::SetOpenAllowed);
    live_->AddMenuActions(MnuFile);
    MenuFileExit = MnuFile->addAction("E&xit", QKeySequence::Quit, this, &Form1::OnMenuFileExit);
    MenuFileExit->setObjectName("MenuFileExit");

    MnuSettings = menuBar()->addMenu("&Settings");
    MnuSettings->setObjectName("MnuSettings");
    WriteTLMFile = MnuSettings->addAction("&Write TLM File");
    WriteTLMFile->setObjectName("WriteTLMFile");
    WriteTLMFile->setCheckable(true);
    WriteTLMFile->setChecked(true);
    ResyncEveryFend = MnuSettings->addAction("&Resynchronise on Every FEND");
    ResyncEveryFend->setObjectName("ResyncEveryFend");
    ResyncEveryFend->setCheckable(true);
    ResyncEveryFend->setChecked(OpenUserSettings()->value(kResyncKey, false).toBool());
    // Only the operator's choice is kept: --resync checks it for this start.
    connect(ResyncEveryFend, &QAction::triggered, this,
            [](bool checked) { OpenUserSettings()->setValue(kResyncKey, checked); });

    BuildViewMenu();

    chartSelection_ = new ChartSelection(*MSChart1, record_->Options(), store_, this);
    connect(chartSelection_, &ChartSelection::ShownChanged, this, &Form1::UpdateChartTitle);
    MnuChart = BuildChartMenu(*menuBar(), *chartSelection_,
                              {[this] { return CurrentLog(); },
                               [this](const std::string& path) { ShowCannotWrite(path); }});

    MnuInfo = menuBar()->addMenu("&Info");
    MnuInfo->setObjectName("MnuInfo");
    MnuStatistics = MnuInfo->addAction("&Statistics", this, &Form1::OnMnuStatistics);
    MnuStatistics->setObjectName("MnuStatistics");
    inspector_ = new FrameInspector(store_, decoder_, *browser_, this);
    inspector_->AddMenuItems(MnuFile, MenuFileExit, MnuInfo);
    MnuAbout = MnuInfo->addAction("&About", this, &Form1::OnMnuAbout);
    MnuAbout->setObjectName("MnuAbout");
}

void Form1::BuildViewMenu()
{
    MnuView = menuBar()->addMenu("&View");
    MnuView->setObjectName("MnuView");
    QAction* hold = MnuView->addAction("&Hold Last Values");
    hold->setObjectName("MnuHoldLastValues");
    hold->setCheckable(true);
    connect(hold, &QAction::toggled, this, [this](bool on) {
        record_->SetHoldLastValues(on);
        OpenUserSettings()->setValue(kHoldLastValuesKey, on);
    });
    hold->setChecked(OpenUserSettings()->value(kHoldLastValuesKey, false).toBool());
}

void Form1::Load()
{
    InitChannels();
    callSign_->Load();
    if (callSign_->IsEmpty()) {
        statusLine_->Say(StartHintText() + kCallSignHint);
    }
    LoadKeptDefinition();
}

void Form1::RefreshChart() { chartSelection_->Refresh(); }

void Form1::BuildNavigation(QWidget* area)
{
    // The record view is everything above the chart's frame; its boxes take
    // wheel events for themselves, so each part is watched.
    QList<QWidget*> recordView;
    for (QWidget* part : area->findChildren<QWidget*>()) {
        if (part->mapTo(area, QPoint()).y() < Frame1->y()) {
            recordView.append(part);
        }
    }
    browser_->TakeWheelOver(recordView);
    MnuGoToRecord = browser_->GoToRecordAction();
    MnuInfo->insertAction(MnuAbout, MnuGoToRecord);
}

void Form1::GoToRecord(int n) { browser_->GoTo(n); }

void Form1::InitChannels() { record_->ShowChannelNames(store_); }

void Form1::SetAddressText(std::string_view text) { record_->SetAddressText(text); }

void Form1::ShowCannotWrite(const std::string& path) { record_->ShowCannotWrite(path); }

// What a run's end says in the address box; a complete or stopped run
// leaves what the run showed.
void Form1::ShowOutcome(const RunResult& result)
{
    if (result.Outcome == RunOutcome::CannotWrite) {
        ShowCannotWrite(result.FailedPath);
        return;
    }
    const std::string words = OutcomeText(result);
    if (!words.empty()) {
        SetAddressText(words);
    }
}

bool Form1::WriteTlm() const { return IsTlmChecked(); }

void Form1::LogOpened() { SetAddressText({}); }

void Form1::StatusFramesSeen() { SetAddressText(kStatusAddressText); }

void Form1::RunEnded(const RunResult& result)
{
    ShowOutcome(result);
    if (result.FillsTheView()) {
        ShowStore(StoreRefresh::RunEnded);
    }
}

std::string Form1::CallSign() const { return callSign_->CallSign(); }

void Form1::closeEvent(QCloseEvent* event)
{
    live_->Stop();
    StopFileRun();
    QMainWindow::closeEvent(event);
}

WindowActivity Form1::Activity() const
{
    if (run_ != nullptr) {
        return WindowActivity::FileRun;
    }
    return live_->IsRunning() ? WindowActivity::Live : WindowActivity::Idle;
}

bool Form1::MayStart(const QString& what)
{
    const WindowActivity activity = Activity();
    if (activity != WindowActivity::Idle) {
        statusLine_->SayBriefly(WaitText(what, activity), kWaitTextTimeoutMs);
    }
    return activity == WindowActivity::Idle;
}

void Form1::OnMenuFileOpen()
{
    if (!MayStart("Open")) {
        return;
    }
    OpenLog(chooser_ ? chooser_(this) : QString());
}

void Form1::OpenLog(const QString& path) { StartFileRun(path, LogArrival::Chosen); }

// Every file run starts here, whichever way its log came. A dropped log
// neither fills the channel labels afresh nor shows its name in the box.
void Form1::StartFileRun(const QString& path, LogArrival arrival)
{
    const bool dropped = arrival == LogArrival::Dropped;
    if (!MayStart(dropped ? "A dropped log" : "Open")) {
        return;
    }
    if (dropped && path.isEmpty()) {
        return;
    }
    currentLog_ = QFile::encodeName(path).toStdString();
    logNameBefore_ = Text4->text();
    if (!dropped) {
        InitChannels();
        Text4->setText(path);
    }
    if (!path.isEmpty()) {
        DecodeLog(path);
    }
}

bool Form1::TakesDropAt(const QDropEvent& event) const
{
    const QPoint onChart = MSChart1->mapFrom(this, event.position().toPoint());
    return event.mimeData()->hasUrls() && MSChart1->rect().contains(onChart) &&
           Activity() != WindowActivity::FileRun;
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    if (TakesDropAt(*event)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void Form1::dragMoveEvent(QDragMoveEvent* event)
{
    if (TakesDropAt(*event)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void Form1::dropEvent(QDropEvent* event)
{
    if (!TakesDropAt(*event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty()) {
        StartFileRun(urls.first().toLocalFile(), LogArrival::Dropped);
    }
}

// The run begins here and goes on a slice at a time from the event loop;
// a log that cannot be opened ends it at once.
void Form1::DecodeLog(const QString& path)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    MenuFileOpen->setEnabled(false);
    runPath_ = path;
    slicesUntilProgress_ = 1;
    runTime_.start();
    inspector_->RunStarting();
    decoder_.SetFraming(IsResyncChecked() ? Framing::Resync : Framing::Paired);
    decoder_.SetFrameObserver(Sharing() ? &Form1::ShareDecodedFrame : nullptr, this);
    liveShown_ = false;
    run_ = FileRun::OfFile(decoder_, *this, QFile::encodeName(path).toStdString());
    if (run_->Ended()) {
        EndFileRun();
    } else {
        ShowProgress();
        feed_->start();
    }
}

void Form1::FeedRun()
{
    QElapsedTimer slice;
    slice.start();
    while (run_->Step(kSliceBytes)) {
        if (slice.elapsed() >= kSliceTimeMs) {
            ShowProgress();
            return;
        }
    }
    EndFileRun();
}

void Form1::EndFileRun()
{
    feed_->stop();
    lastRun_ = run_->Result();
    run_.reset();
    QGuiApplication::restoreOverrideCursor();
    inspector_->RunFinished(currentLog_, lastRun_.Began);
    ShowRunSummary(runTime_.elapsed());
    KeepRunInArchive();
    if (lastRun_.Outcome != RunOutcome::CannotOpenLog) {
        MenuFileRecent->Add(runPath_);
    }
    // A run that read nothing for the view leaves the records of the log
    // before it in view, and the name box stays on that log.
    if (!lastRun_.FillsTheView()) {
        Text4->setText(logNameBefore_);
    }
    MenuFileOpen->setEnabled(true);
}

void Form1::StopFileRun()
{
    if (run_ != nullptr) {
        run_->Stop();
    }
}

// The bar is repainted only every so many slices, and only for a new
// percentage, so the progress costs the run next to nothing.
void Form1::ShowProgress()
{
    if (--slicesUntilProgress_ > 0) {
        return;
    }
    slicesUntilProgress_ = kSlicesPerProgress;
    statusLine_->ShowProgress(QFileInfo(runPath_).fileName(), run_->BytesDone(),
                              run_->BytesTotal());
}

void Form1::ShowRunSummary(std::int64_t elapsedMs)
{
    const QString logName = QFileInfo(runPath_).fileName();
    statusLine_->ShowRunSummary(logName, lastRun_, elapsedMs, viewLogName_);
    if (lastRun_.FillsTheView()) {
        viewLogName_ = logName;
        viewFraming_ = lastRun_.Counts.Framing;
    }
}

// "Exit" ends the program at once; a run in progress stops at its next frame.
void Form1::OnMenuFileExit()
{
    live_->Stop();
    StopFileRun();
    for (QWidget* window : {static_cast<QWidget*>(statistics_), static_cast<QWidget*>(info_),
                            static_cast<QWidget*>(limitEvents_)}) {
        if (window != nullptr) {
            window->close();
        }
    }
    hide();
    QCoreApplication::exit(0);
}

// An open window comes forward, out of the task bar when it was minimised.
void Form1::BringForward(QWidget* window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

StatisticsWindow* Form1::Statistics() const { return statistics_; }

InfoWindow* Form1::Info() const { return info_; }

void Form1::OnMnuStatistics()
{
    if (statistics_ != nullptr && statistics_->isVisible()) {
        BringForward(statistics_);
        return;
    }
    const std::optional<LiveCounts> live = liveShown_ ? live_->LastCounts() : std::nullopt;
    statistics_ =
        new StatisticsWindow(store_, live ? live->Framing : viewFraming_, live ? &*live : nullptr);
    statistics_->ShowLogName(viewLogName_);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        statistics_->move(screen->availableGeometry().center() - statistics_->rect().center());
    }
    statistics_->show();
}

void Form1::OnMnuAbout()
{
    if (info_ != nullptr && info_->isVisible()) {
        BringForward(info_);
        return;
    }
    info_ = new InfoWindow(this);
    info_->show();
}

}  // namespace corvane
