// SPDX-License-Identifier: GPL-3.0-or-later
// Form1: Corvane's main window. It owns its parts and wires them together:
// the record panel that shows one record (record_panel.h), the record
// slider and the chart, the call-sign box with its settings file
// (call_sign_box.h), the log-name box and the status line (status_line.h).
// It carries the menus, takes log files from the file dialog or a drop on
// the chart, and is the host of the decode run.
//
// Its methods are split by concern: the window and its commands
// (form1.cpp), the slider and the one refresh from the store
// (store_view.cpp), the
// channel selection and chart (channel_selection.cpp), the view of a live
// session (live_store_view.cpp), the limit events on the status bar and in
// their window (limit_events_view.cpp). The record browser
// (record_browser.h) moves the slider through the records.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>

#include "archive/pass_archive.h"
#include "decode/telemetry_decoder.h"
#include "model/channel_table.h"
#include "runs/decode_run.h"
#include "runs/run_host.h"
#include "ui/common/status_captions.h"
#include "ui/live/live_view.h"
#include "ui/live/share_settings.h"
#include "ui/window/window_activity.h"

QT_BEGIN_NAMESPACE
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QTimer;
class QWheelEvent;
QT_END_NAMESPACE

namespace corvane {

struct TelemetryStore;
class ArchiveWindow;
class BackgroundArchive;
struct BackgroundArchiveReport;
struct OpenedPass;
class CallSignBox;
class ChannelChart;
class ChartSelection;
class ClientArea;
class FileRun;
class FrameSharing;
class FrameInspector;
class InfoWindow;
class LimitEventsWindow;
class LiveSessionController;
class RecentLogMenu;
class RecordBrowser;
class RecordPanel;
class StatisticsWindow;
class StatusLine;

// The channel a run charts first, and a live session until the operator
// picks one.
inline constexpr int kFirstChartedChannel = 1;

class Form1 : public QMainWindow, public RunHost, public LiveView {
    Q_OBJECT
public:
    // Asks the user for a log; an empty text when the user cancels.
    using LogFileChooser = std::function<QString(QWidget* parent)>;

    explicit Form1(TelemetryStore& store, QWidget* parent = nullptr);
    ~Form1() override;

    void SetLogFileChooser(LogFileChooser chooser) { chooser_ = std::move(chooser); }
    // Asks the user for a definition file; an empty text when the user
    // cancels.
    void SetDefinitionChooser(LogFileChooser chooser) { definitionChooser_ = std::move(chooser); }
    // Decodes by the definition in `path` (empty: the built-in one) from now
    // on; `remember` keeps the choice for the next start. Names, units and
    // lamps of the shown run change at once; changed calibrations or limits
    // decode the shown log again. A file that cannot be used changes
    // nothing, and the status bar says why; false then.
    bool UseDefinition(const std::string& path, bool remember);
    // The definition file in use; empty for the built-in definition.
    const std::string& DefinitionPath() const { return definitionPath_; }
    // Opens the log as "Open" does with the dialog's answer (an empty path
    // is a cancelled dialog) and decodes it a slice at a time between the
    // window's events. Nothing happens while the window is busy.
    void OpenLog(const QString& path);

    // RunHost
    bool WriteTlm() const override;  // also LiveView's
    std::string CallSign() const override;
    void LogOpened() override;
    void StatusFramesSeen() override;
    // The window follows a run between its slices, not frame by frame.
    bool WantsFrameProgress() const override { return false; }
    void RunEnded(const RunResult& result) override;

    bool IsTlmChecked() const { return WriteTLMFile->isChecked(); }
    bool IsResyncChecked() const { return ResyncEveryFend->isChecked(); }
    // `corvane --resync`: logs are framed as a live link is.
    void CheckResync() { ResyncEveryFend->setChecked(true); }
    // The address box: words (status addresses, what went wrong), or that a
    // file could not be written, its path elided before the words are.
    void SetAddressText(std::string_view text);
    void ShowCannotWrite(const std::string& path) override;

    // LiveView
    QWidget* ViewWidget() override { return this; }
    void SayInStatusBar(const QString& text) override;
    void RefreshStatusBar(const QString& text) override;
    bool MayStart(const QString& what) override;
    const SpacecraftDefinition& Definition() const override { return decoder_.Definition(); }
    bool ResyncChecked() const override { return IsResyncChecked(); }
    FrameInspector& FrameList() override { return *inspector_; }
    void LiveSessionBegins() override;
    void LivePartStarted(const std::string& recordingPath) override;
    void ShowLiveStore(const std::optional<LiveCounts>& counts) override;
    void LivePartEnded(const TelemetryStore& store, const FramingCounts& framing) override;
    AlarmSettings Alarms() const override;
    void MarkStale(int channel, std::optional<std::int64_t> sinceMs) override;
    void ShowAlarmProblem(const QString& text) override;
    std::shared_ptr<FrameSharing> Sharing() override;
    // `corvane --sids URL`: shares with these servers for this start, in
    // place of the ones Settings keeps.
    void UseSidsServers(const QStringList& urls);
    // `corvane --on-limit PROGRAM`: the program for this start, in place of
    // the one Settings keeps.
    void UseOnLimitProgram(const QString& program) { onLimitForThisStart_ = program; }
    // The pass archive the window uses: `corvane --archive=FILE`, else the
    // one the environment names, or one chosen in the Archive window.
    void UseArchive(const std::string& location);
    const std::string& ArchiveLocation() const { return archive_; }
    // "Settings / Keep Passes in Archive": every decode and live part goes
    // into the archive, written off the window's thread.
    bool KeepsPasses() const;
    // Opens the archived pass into the view as if its log had been
    // decoded; false, with the reason on the status bar, when it cannot.
    bool OpenPassFromArchive(qint64 pass);
    // The Archive window while it is open.
    ArchiveWindow* Archive() const;
    // Returns when the archive has written all the window handed over, its
    // reports shown.
    void WaitForArchive();

    // A log is being decoded.
    bool IsRunning() const { return run_ != nullptr; }
    WindowActivity Activity() const;
    // The log last opened, dropped or recorded by a live session, as the
    // file system names it.
    const std::string& CurrentLog() const { return currentLog_; }
    // The live session: "Connect...", "Disconnect", the session's status.
    LiveSessionController& Live() const { return *live_; }
    // The outcome of the last decode run started from this window.
    const RunResult& LastRunResult() const { return lastRun_; }

    // Moves the record slider to record `n`, kept within the records.
    void GoToRecord(int n);

    // How the window is refreshed from the store.
    enum class StoreRefresh {
        // A run has filled the store: the slider keeps its place within
        // the records, and the first channel is charted afresh.
        RunEnded,
        // The store has grown: a slider at the newest record follows the
        // new ones, and the charted series gain their new points.
        Grown,
    };
    // The one refresh of the record view, slider and chart from the store.
    void ShowStore(StoreRefresh refresh);

    // The secondary windows while they are open.
    StatisticsWindow* Statistics() const;
    InfoWindow* Info() const;
    LimitEventsWindow* LimitEvents() const;
    FrameInspector* Inspector() const { return inspector_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Log files dropped on the chart are opened; not while a log is being
    // decoded.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ShowStoreRecords(bool followNewest);
    void ChartFirstChannelAfresh();
    void ShowGrownChart();

    void InitChannels();
    // "#n / count" beside the slider.
    void ShowPositionText(int value);
    void ShowChannel(int ch);
    void UpdateChartTitle();
    // Takes every charted series afresh from the store as samples arrive;
    // a zoom or pan of the chart stays.
    void RefreshChart();
    void SetCurrentLog(std::string path) { currentLog_ = std::move(path); }

    // The parts.
    RecordPanel* record_ = nullptr;
    CallSignBox* callSign_ = nullptr;
    StatusLine* statusLine_ = nullptr;
    // The window's own controls, under the names it has always given them.
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text4 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    ChannelChart* MSChart1 = nullptr;
    QMenu* MnuFile = nullptr;
    QMenu* MnuSettings = nullptr;
    QMenu* MnuView = nullptr;
    QMenu* MnuChart = nullptr;
    QMenu* MnuInfo = nullptr;
    QAction* MenuFileOpen = nullptr;
    RecentLogMenu* MenuFileRecent = nullptr;
    QAction* MenuFileExit = nullptr;
    QAction* WriteTLMFile = nullptr;
    // "Resynchronise on Every FEND": logs framed as a live link is.
    QAction* ResyncEveryFend = nullptr;
    QAction* MnuStatistics = nullptr;
    QAction* MnuLimitEvents = nullptr;
    QAction* MnuAbout = nullptr;
    QAction* MnuGoToRecord = nullptr;
    QAction* MenuFileArchive = nullptr;
    QAction* KeepPasses = nullptr;

    void BuildWindow();
    void BuildRecordPanel(QWidget* area);
    void BuildSliderAndRules(QWidget* area);
    void BuildChartFrame(QWidget* area);
    void BuildBottomRow(QWidget* area);
    void BuildMenus();
    void BuildViewMenu();
    void BuildDefinitionMenu();
    void BuildAlarmMenu();
    void BuildArchiveMenu();
    void OnMenuFileArchive();
    void ShowOpenedPass(const OpenedPass& opened);
    BackgroundArchive& Background();
    void KeepRunInArchive();
    void KeepLivePartStarted(const std::string& recordingPath);
    void KeepLiveStore();
    void OnArchiveReport(const BackgroundArchiveReport& report);
    void ChooseAlarms();
    // Frame sharing (share_choice.cpp).
    void BuildShareMenu();
    void ChooseSharing();
    void ShowSharing();
    static void ShareDecodedFrame(void* window, const FrameVerdict& verdict);
    // The definition the settings keep, at start.
    void LoadKeptDefinition();
    void ApplyDefinition(const SpacecraftDefinition& definition);
    void ShowDefinitionFact();
    void BuildLimitEvents();
    // The count of the store's limit events on the status bar, and the
    // limit events window, from the store.
    void ShowLimitEvents();
    void OnMnuLimitEvents();
    void BuildNavigation(QWidget* area);
    void LetTheChartTakeExtraRoom(ClientArea* area);
    void Load();

    void OnMenuFileOpen();
    void OnMenuFileExit();
    bool TakesDropAt(const QDropEvent& event) const;
    void OnSliderChange(int value);
    void OnOptionClick(int k);
    static void BringForward(QWidget* window);
    void OnMnuStatistics();
    void OnMnuAbout();

    // How a log came to the window: from "Open", the recent list or the
    // command line, or dropped on the chart.
    enum class LogArrival { Chosen, Dropped };
    void StartFileRun(const QString& path, LogArrival arrival);
    void DecodeLog(const QString& path);
    void FeedRun();
    void EndFileRun();
    // The run ends as stopped at its next slice.
    void StopFileRun();
    void ShowRunSummary(std::int64_t elapsedMs);
    void ShowProgress();
    void ShowOutcome(const RunResult& result);

    const TelemetryStore& store_;
    RecordBrowser* browser_ = nullptr;
    // What the last refresh showed: the records (0: the next refresh
    // follows the newest), the channel charted and its points.
    int shownCount_ = 0;
    int chartedChannel_ = -1;
    int chartedPoints_ = 0;
    std::string currentLog_;
    TelemetryDecoder decoder_;
    // The file run going on, fed a slice at a time by feed_; destroyed
    // before the decoder it drives.
    std::unique_ptr<FileRun> run_;
    QTimer* feed_ = nullptr;
    QElapsedTimer runTime_;
    // What the log-name box showed before the run: a run that does not
    // decode its log leaves the log before it in view.
    QString logNameBefore_;
    LogFileChooser chooser_;
    LogFileChooser definitionChooser_;
    std::string definitionPath_;
    QLabel* definitionFact_ = nullptr;
    QString onLimitForThisStart_;
    QStringList sidsForThisStart_;
    ShareSettings keptSharing_;
    // Where frames are shared while the settings allow it; remade when
    // they or the call sign change. Why not, when they do not.
    std::shared_ptr<FrameSharing> sharing_;
    std::string sharingKey_;
    QString sharingRefused_;
    QLabel* sharingFact_ = nullptr;
    std::string archive_ = ArchiveLocationFromEnvironment();
    // The archive's writer, made at the first pass handed over.
    std::unique_ptr<BackgroundArchive> background_;
    QPointer<ArchiveWindow> archiveWindow_;
    bool liveKept_ = false;
    QElapsedTimer sinceArchiveRefresh_;
    QLabel* limitEventsFact_ = nullptr;
    LiveSessionController* live_ = nullptr;
    QPointer<StatisticsWindow> statistics_;
    QPointer<InfoWindow> info_;
    QPointer<LimitEventsWindow> limitEvents_;
    FrameInspector* inspector_ = nullptr;
    ChartSelection* chartSelection_ = nullptr;
    RunResult lastRun_;
    bool liveShown_ = false;
    // The log of the run going on or last run, as it was opened.
    QString runPath_;
    // The log whose records the view shows, and its run's framing counts.
    QString viewLogName_;
    FramingCounts viewFraming_;
    int slicesUntilProgress_ = 1;
};

// The open dialog with the three log filters.
QString ChooseLogFile(QWidget* parent);

}  // namespace corvane
