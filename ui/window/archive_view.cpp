// SPDX-License-Identifier: GPL-3.0-or-later
// Form1 and the pass archive: "File / Archive..." and its window, a pass
// opened from the archive into the window's view, and "Settings / Keep
// Passes in Archive", which hands every decoded log and live part to a
// worker thread that writes them into the archive.
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <memory>

#include "model/telemetry_store.h"
#include "runs/archived_pass_open.h"
#include "runs/background_archive.h"
#include "runs/pass_import.h"
#include "runs/run_texts.h"
#include "ui/archive/archive_problem_text.h"
#include "ui/archive/archive_window.h"
#include "ui/common/file_names.h"
#include "ui/common/user_settings.h"
#include "ui/dialogs/statistics_window.h"
#include "ui/inspector/frame_inspector.h"
#include "ui/live/live_session_controller.h"
#include "ui/window/form1.h"
#include "ui/window/status_line.h"

namespace corvane {
namespace {

// The Archive window shows a live part's growth no more often than this.
constexpr qint64 kArchiveWindowRefreshMs = 5000;

QString PassOpenText(PassOpenOutcome outcome, qint64 pass)
{
    switch (outcome) {
        case PassOpenOutcome::Opened: return QString("Pass %1 from the archive").arg(pass);
        case PassOpenOutcome::NoSuchPass:
            return QString("The archive holds no pass %1 any more").arg(pass);
        case PassOpenOutcome::DoesNotFit:
            return QString("Pass %1 of the archive is damaged: its rows do not fit together")
                .arg(pass);
    }
    return {};
}

}  // namespace

void Form1::BuildArchiveMenu()
{
    MenuFileArchive = new QAction("&Archive...", MnuFile);
    MenuFileArchive->setObjectName("MenuFileArchive");
    MenuFileArchive->setShortcut(QKeySequence("Ctrl+Shift+A"));
    connect(MenuFileArchive, &QAction::triggered, this, &Form1::OnMenuFileArchive);
    // Before the inspector's Export Frames, which stands just above Exit.
    MnuFile->insertAction(inspector_->ExportAction(), MenuFileArchive);

    KeepPasses = MnuSettings->addAction("&Keep Passes in Archive");
    KeepPasses->setObjectName("MnuKeepPasses");
    KeepPasses->setCheckable(true);
    KeepPasses->setChecked(OpenUserSettings()->value(kKeepPassesKey, true).toBool());
    connect(KeepPasses, &QAction::triggered, this,
            [](bool checked) { OpenUserSettings()->setValue(kKeepPassesKey, checked); });
}

bool Form1::KeepsPasses() const { return KeepPasses->isChecked(); }

void Form1::UseArchive(const std::string& location)
{
    if (location == archive_) {
        return;
    }
    archive_ = location;
    // What was handed over goes to the archive it was meant for.
    background_.reset();
}

ArchiveWindow* Form1::Archive() const { return archiveWindow_; }

void Form1::OnMenuFileArchive()
{
    if (archiveWindow_ != nullptr && archiveWindow_->isVisible()) {
        BringForward(archiveWindow_);
        return;
    }
    archiveWindow_ = new ArchiveWindow(this);
    archiveWindow_->SetDefinition(decoder_.Definition());
    connect(archiveWindow_, &ArchiveWindow::PassChosen, this, &Form1::OpenPassFromArchive);
    connect(archiveWindow_, &ArchiveWindow::ArchiveChosen, this,
            [this](const QString& location) { UseArchive(ToFileSystem(location)); });
    archiveWindow_->OpenArchive(archive_);
    archiveWindow_->show();
    sinceArchiveRefresh_.start();
}

bool Form1::OpenPassFromArchive(qint64 pass)
{
    if (!MayStart("Opening a pass")) {
        return false;
    }
    OpenedPass opened;
    try {
        const std::unique_ptr<PassArchive> archive = OpenPassArchive(archive_, true);
        opened = OpenArchivedPass(*archive, pass, decoder_);
    } catch (const ArchiveError& failure) {
        statusLine_->Say(ArchiveProblemText(archive_, failure));
        return false;
    }
    if (opened.Outcome != PassOpenOutcome::NoSuchPass) {
        ShowOpenedPass(opened);
    }
    statusLine_->Say(PassOpenText(opened.Outcome, pass));
    return opened.Outcome == PassOpenOutcome::Opened;
}

// The pass fills the view as its log's decode would have: the records,
// chart and limit events, the log's name, the Statistics window; its
// frames are listed again only from the log itself, when it is unchanged.
void Form1::ShowOpenedPass(const OpenedPass& opened)
{
    liveShown_ = false;
    currentLog_ = opened.LogPath;
    runPath_ = FromFileSystem(opened.LogPath);
    Text4->setText(runPath_);
    lastRun_ = RunResult{};
    lastRun_.Outcome = opened.Complete ? RunOutcome::Complete : RunOutcome::Truncated;
    lastRun_.Began = true;
    lastRun_.LogDecoded = true;
    lastRun_.Counts = CountsOf(decoder_);
    lastRun_.Counts.Framing = opened.Framing;
    viewLogName_ = QFileInfo(runPath_).fileName();
    viewFraming_ = opened.Framing;
    inspector_->PassOpened(opened.LogUnchanged ? opened.LogPath : std::string());
    InitChannels();
    SetAddressText(store_.StatusFrameCount > 0 ? kStatusAddressText : std::string_view());
    ShowOutcome(lastRun_);
    ShowStore(StoreRefresh::RunEnded);
    if (StatisticsWindow* statistics = Statistics()) {
        statistics->ShowReport(store_, viewFraming_, nullptr);
        statistics->ShowLogName(viewLogName_);
    }
}

BackgroundArchive& Form1::Background()
{
    if (!background_) {
        background_ = std::make_unique<BackgroundArchive>(
            archive_, [this](const BackgroundArchiveReport& report) {
                QMetaObject::invokeMethod(
                    this, [this, report] { OnArchiveReport(report); }, Qt::QueuedConnection);
            });
    }
    return *background_;
}

void Form1::WaitForArchive()
{
    if (background_) {
        background_->WaitIdle();
    }
    QCoreApplication::processEvents();
}

void Form1::KeepRunInArchive()
{
    if (!KeepsPasses() || !GivesAPass(lastRun_)) {
        return;
    }
    Background().ImportRun(std::make_shared<TelemetryStore>(store_), currentLog_, CallSign(),
                           lastRun_);
}

void Form1::KeepLivePartStarted(const std::string& recordingPath)
{
    liveKept_ = KeepsPasses();
    if (liveKept_) {
        Background().LivePartStarted(recordingPath, CallSign());
    }
}

void Form1::KeepLiveStore()
{
    if (liveKept_ && live_->IsRunning()) {
        Background().KeepLive(store_);
    }
}

void Form1::LivePartEnded(const TelemetryStore& store, const FramingCounts& framing)
{
    if (liveKept_) {
        Background().LivePartEnded(std::make_shared<TelemetryStore>(store), framing);
    }
    liveKept_ = false;
}

void Form1::OnArchiveReport(const BackgroundArchiveReport& report)
{
    if (report.What == BackgroundArchiveReport::Kind::Failed) {
        statusLine_->Say(
            QString("Not archived: %1").arg(ArchiveProblemText(archive_, *report.Failure)));
        return;
    }
    // The trend of a live pass grows in the Archive window as it arrives,
    // every few seconds; a pass that is whole shows at once.
    const bool live = report.What == BackgroundArchiveReport::Kind::LiveKept;
    if (archiveWindow_ != nullptr && (!live || !sinceArchiveRefresh_.isValid() ||
                                      sinceArchiveRefresh_.elapsed() >= kArchiveWindowRefreshMs)) {
        archiveWindow_->Reload();
        sinceArchiveRefresh_.start();
    }
}

}  // namespace corvane
