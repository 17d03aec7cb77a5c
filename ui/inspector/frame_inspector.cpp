// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/inspector/frame_inspector.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>

#include "decode/telemetry_decoder.h"
#include "model/telemetry_store.h"
#include "runs/frame_log.h"
#include "ui/common/file_names.h"
#include "ui/inspector/frame_inspector_window.h"
#include "ui/record/record_browser.h"

namespace corvane {
namespace {

// The suffix of the capture files Export Frames writes, without its dot.
constexpr const char* kCaptureSuffix = "pcap";

// The default path chooser, installed by the constructor and replaceable through
// SetExportPathChooser.
QString ChooseCapturePath(QWidget* parent, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent, "Export Frames", suggested,
                                        "Capture Files (*.pcap);;All Files (*)");
}

// A capture may be named as the user likes; a bare name becomes one that
// capture tools recognise.
QString WithCaptureSuffix(const QString& path)
{
    // Adds the suffix only when the name has none: "run" becomes "run.pcap", while "run.cap" stays
    // as it is.
    return QFileInfo(path).suffix().isEmpty() ? path + "." + kCaptureSuffix : path;
}

void ShowComplaint(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, "Export Frames", text);
}

}  // namespace

// Parented to the main window. The index starts out referring to the main store. Record browser
// changes reach OnRecordShown, which moves the open window to the record's first frame.
FrameInspector::FrameInspector(const TelemetryStore& store, TelemetryDecoder& decoder,
                               RecordBrowser& records, QWidget* window)
    : QObject(window),
      store_(store),
      decoder_(decoder),
      records_(records),
      mainWindow_(window),
      indexStore_(&store),
      chooseExportPath_(ChooseCapturePath),
      complain_(ShowComplaint)
{
    connect(&records_, &RecordBrowser::CurrentChanged, this, &FrameInspector::OnRecordShown);
}

void FrameInspector::AddMenuItems(QMenu* file, QAction* before, QMenu* info)
{
    exportAction_ = new QAction("&Export Frames...", file);
    exportAction_->setObjectName("MenuFileExportFrames");
    connect(exportAction_, &QAction::triggered, this, &FrameInspector::ExportFrames);
    file->insertAction(before, exportAction_);
    framesAction_ = info->addAction("&Frames", this, &FrameInspector::OpenWindow);
    framesAction_->setObjectName("MnuFrames");
}

void FrameInspector::RunStarting()
{
    // Each run empties the index and forgets the previous log path, so no frame is read back from
    // an earlier run's file.
    index_.Reset();
    logPath_.clear();
    indexPending_ = false;
    // Only an open inspector follows the run; otherwise the run pays
    // nothing for the index and it is built when the inspector opens.
    indexedByRun_ = window_ != nullptr;
    if (indexedByRun_) {
        UseIndexStore(store_);
        window_->Reload();
        // The decoder appends to the index during the run only while the window is open, and
        // RunFinished detaches it again.
        decoder_.SetFrameIndex(&index_);
    }
}

void FrameInspector::RunFinished(const std::string& logPath, bool began)
{
    decoder_.SetFrameIndex(nullptr);
    logPath_ = logPath;
    // A run that indexed its own frames, or that never began decoding, leaves nothing to build
    // later.
    indexPending_ = began && !indexedByRun_;
    if (window_ != nullptr) {
        EnsureIndex();
        window_->SetLog(logPath_);
        window_->Reload();
    }
}

void FrameInspector::PassOpened(const std::string& logPath)
{
    decoder_.SetFrameIndex(nullptr);
    index_.Reset();
    logPath_ = logPath;
    indexedByRun_ = false;
    // An archived pass is indexed from its log only when first needed; an empty path leaves
    // nothing pending.
    indexPending_ = !logPath.empty();
    if (window_ != nullptr) {
        EnsureIndex();
        window_->SetLog(logPath_);
        window_->Reload();
    }
}

void FrameInspector::Restarted(const std::string& recordingPath)
{
    // The session's frames go to the index as they are decoded.
    logPath_ = recordingPath;
    indexPending_ = false;
    // The index is kept, not reset, and its store switches back to the main one.
    UseIndexStore(store_);
    if (window_ != nullptr) {
        window_->SetLog(logPath_);
        window_->Reload();
    }
}

bool FrameInspector::EnsureIndex()
{
    if (!indexPending_) {
        return true;
    }
    // Pending is cleared before the read, so a failing log is reported once; later calls return
    // true without retrying.
    indexPending_ = false;
    if (!indexingStore_) {
        // Decoding into a separate store leaves the main store's records untouched. That store is
        // created on first need and reused by later builds.
        indexingStore_ = std::make_unique<TelemetryStore>();
    }
    // The wait cursor covers the blocking read and is restored before any complaint appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = IndexLogFile(logPath_, *indexingStore_, index_);
    QGuiApplication::restoreOverrideCursor();
    // The store is switched even when the read failed.
    UseIndexStore(*indexingStore_);
    if (!read) {
        ComplainLogUnreadable();
    }
    return read;
}

void FrameInspector::UseIndexStore(const TelemetryStore& store)
{
    indexStore_ = &store;
    if (window_ != nullptr) {
        window_->SetStore(store);
    }
}

void FrameInspector::ComplainLogUnreadable()
{
    complain_(mainWindow_, QString("The log %1 cannot be read back: it has changed or is gone.")
                               .arg(QFile::decodeName(logPath_.c_str())));
}

void FrameInspector::FramesAppended()
{
    if (window_ != nullptr) {
        window_->FramesAppended();
    }
}

void FrameInspector::OpenWindow()
{
    // A visible window is brought forward instead of being opened a second time.
    if (window_ != nullptr && window_->isVisible()) {
        window_->showNormal();
        window_->raise();
        window_->activateWindow();
        return;
    }
    EnsureIndex();
    // window_ is a QPointer, so it reads null once the window is destroyed, and the next call
    // builds a new window.
    window_ = new FrameInspectorWindow(index_, *indexStore_, mainWindow_);
    window_->SetLog(logPath_);
    window_->Reload();
    connect(window_, &FrameInspectorWindow::RecordActivated, this,
            &FrameInspector::OnRecordActivated);
    // Centred on the primary screen's available area, when there is a primary screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window_->move(screen->availableGeometry().center() - window_->rect().center());
    }
    window_->show();
    // Selects the first frame of the record already shown, just as a later record change would.
    OnRecordShown(records_.Current());
}

void FrameInspector::ExportFrames()
{
    if (logPath_.empty()) {
        complain_(mainWindow_, "There is no run whose frames could be exported.");
        return;
    }
    const QString chosen = chooseExportPath_(mainWindow_, BesideTheLog(logPath_, kCaptureSuffix));
    // A cancelled dialog or an unreadable log ends the export; in the second case EnsureIndex has
    // already told the operator.
    if (chosen.isEmpty() || !EnsureIndex()) {
        return;
    }
    const QString path = WithCaptureSuffix(chosen);
    switch (corvane::ExportFrames(index_, *indexStore_, logPath_,
                                  QFile::encodeName(path).toStdString())) {
        case FrameExportOutcome::Written: break;
        case FrameExportOutcome::CannotReadLog: ComplainLogUnreadable(); break;
        case FrameExportOutcome::CannotWrite:
            complain_(mainWindow_, QString("Cannot write %1.").arg(path));
            break;
    }
}

void FrameInspector::OnRecordShown(int record)
{
    if (window_ == nullptr || !window_->isVisible()) {
        return;
    }
    // A record with no frame in the index leaves the selection as it was.
    if (const auto frame = index_.FirstFrameOfRecord(record)) {
        window_->SelectFrame(*frame);
    }
}

// A record chosen in the window moves the record browser to that record.
void FrameInspector::OnRecordActivated(int record) { records_.GoTo(record); }

}  // namespace corvane
