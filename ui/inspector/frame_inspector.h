// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window needs for its frame inspector: the frame index of
// its runs (attached to its decoder around each file run), the "Frames" and
// "Export Frames..." menu items, the inspector window, and the link between
// the window's record slider and the inspector's selection.
//
// A live session feeds the same index through Index() and tells of new
// frames with FramesAppended(), of a rotation with Restarted().
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "decode/frame_index.h"
#include "ui/inspector/frame_inspector_window.h"

QT_BEGIN_NAMESPACE
class QAction;
class QMenu;
class QWidget;
QT_END_NAMESPACE

namespace corvane {

struct TelemetryStore;
class RecordBrowser;
class TelemetryDecoder;

class FrameInspector : public QObject {
    Q_OBJECT
public:
    // Asks for the capture file to write, offering `suggested`; an empty
    // text when cancelled.
    using PathChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
    // Tells the operator that something failed.
    using Complaint = std::function<void(QWidget* parent, const QString& text)>;

    FrameInspector(const TelemetryStore& store, TelemetryDecoder& decoder, RecordBrowser& records,
                   QWidget* window);

    // "Export Frames..." before `before` in `file`, "Frames" at the end of `info`.
    void AddMenuItems(QMenu* file, QAction* before, QMenu* info);
    void SetExportPathChooser(PathChooser chooser) { chooseExportPath_ = std::move(chooser); }
    void SetComplaint(Complaint complaint) { complain_ = std::move(complaint); }

    // Around a file run: the index starts afresh. While the inspector is
    // open it watches the decoder; otherwise it is built from the log when
    // the inspector opens (or the frames are exported). Frames are read
    // back from `logPath`.
    void RunStarting();
    // `began`: the run decoded the log at least in part; a log it could not
    // open has no frames to show.
    void RunFinished(const std::string& logPath, bool began);
    // The view shows a pass opened from the archive: its frames are listed
    // from `logPath`, its log as it was; none when the path is empty.
    void PassOpened(const std::string& logPath);

    // For a live session: the index it appends to, and what it tells.
    FrameIndex& Index() { return index_; }
    void Restarted(const std::string& recordingPath);
    void FramesAppended();

    void OpenWindow();
    void ExportFrames();
    FrameInspectorWindow* Window() const { return window_; }
    QAction* FramesAction() const { return framesAction_; }
    QAction* ExportAction() const { return exportAction_; }

private:
    // Builds the index from the last run's log if the run did not; false
    // (and the operator told) when the log cannot be read.
    bool EnsureIndex();
    void UseIndexStore(const TelemetryStore& store);
    void ComplainLogUnreadable();
    void OnRecordShown(int record);
    void OnRecordActivated(int record);

    const TelemetryStore& store_;
    TelemetryDecoder& decoder_;
    RecordBrowser& records_;
    QWidget* mainWindow_;
    FrameIndex index_;
    // The store whose timestamp texts and records the index refers to: the
    // window's own, or the one an index built from the log decoded into.
    const TelemetryStore* indexStore_;
    std::unique_ptr<TelemetryStore> indexingStore_;
    bool indexedByRun_ = false;
    bool indexPending_ = false;  // the last run's log is not indexed yet
    std::string logPath_;
    QPointer<FrameInspectorWindow> window_;
    QAction* framesAction_ = nullptr;
    QAction* exportAction_ = nullptr;
    PathChooser chooseExportPath_;
    Complaint complain_;
};

}  // namespace corvane
