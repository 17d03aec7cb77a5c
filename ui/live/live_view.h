// SPDX-License-Identifier: GPL-3.0-or-later
// LiveView: what a live session needs of the window it shows in: the
// window's settings, its status bar's message, its frame list, one call that
// shows the store as it grows, and the marks of quiet channels.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "model/spacecraft_definition.h"
#include "runs/live_session.h"
#include "ui/live/alarm_settings.h"

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace corvane {

class FrameInspector;
class FrameSharing;

class LiveView {
public:
    virtual ~LiveView() = default;

    // Over which the Connect dialog opens.
    virtual QWidget* ViewWidget() = 0;
    // The session's message in the status bar, until another replaces it.
    virtual void SayInStatusBar(const QString& text) = 0;
    // The same message with fresher figures; a brief notice stays over it.
    virtual void RefreshStatusBar(const QString& text) = 0;

    // Whether `what` ("Connect") may begin now; when not, the status bar
    // says what it waits for.
    virtual bool MayStart(const QString& what) = 0;
    virtual bool WriteTlm() const = 0;
    virtual std::string CallSign() const = 0;
    // What a new session's frames are decoded by.
    virtual const SpacecraftDefinition& Definition() const = 0;
    // "Resynchronise on Every FEND".
    virtual bool ResyncChecked() const = 0;

    virtual FrameInspector& FrameList() = 0;
    // A session begins: the channel labels are fresh, Statistics shows its
    // counts, the first refresh follows the newest record.
    virtual void LiveSessionBegins() = 0;
    // A session's part has its first byte: its recording is the log in
    // view, shown from its first record.
    virtual void LivePartStarted(const std::string& recordingPath) = 0;
    // Shows the store as it has grown: the newest record while the slider
    // is at the end, the charted channel's new points, and Statistics with
    // the session's `counts`.
    virtual void ShowLiveStore(const std::optional<LiveCounts>& counts) = 0;
    // A part of the session has ended: its store as it finished, and what
    // its framing met.
    virtual void LivePartEnded(const TelemetryStore& store, const FramingCounts& framing) = 0;
    virtual void ShowCannotWrite(const std::string& path) = 0;

    // What a new session does about limit events and quiet channels.
    virtual AlarmSettings Alarms() const = 0;
    // Channel `channel` has had no sample since `sinceMs` (Unix ms, UTC);
    // nullopt: it is fresh again (or the session has ended).
    virtual void MarkStale(int channel, std::optional<std::int64_t> sinceMs) = 0;
    // Something about the alarms the operator must hear of, said once.
    virtual void ShowAlarmProblem(const QString& text) = 0;
    // Where a new session's frames are shared; none when the window does
    // not share. Offered from the session's thread.
    virtual std::shared_ptr<FrameSharing> Sharing() { return nullptr; }
};

}  // namespace corvane
