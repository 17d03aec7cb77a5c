// SPDX-License-Identifier: GPL-3.0-or-later
// The Statistics window: the frame counts of the last run as coloured text
// in a rich text box, composed when the window is built and again as a
// live session goes on. The window has at least its classic size and grows
// to show the whole report.
#pragma once

#include <QColor>
#include <QWidget>

#include "decode/resync_framer.h"

QT_BEGIN_NAMESPACE
class QTextEdit;
QT_END_NAMESPACE

namespace corvane {

struct TelemetryStore;
struct LiveCounts;

// Appends `text` at the caret of `box` in `colour` and leaves the caret
// after it. CR LF line breaks become the box's own line breaks.
void AddText(QTextEdit* box, const QString& text, const QColor& colour);

class StatisticsWindow : public QWidget {
    Q_OBJECT
public:
    // The report of `store`, with the framing's counts of its run, and a
    // live session's own counts when it is one.
    explicit StatisticsWindow(const TelemetryStore& store, const FramingCounts& framing = {},
                              const LiveCounts* live = nullptr, QWidget* parent = nullptr);

    // Composes the report afresh.
    void ShowReport(const TelemetryStore& store, const FramingCounts& framing,
                    const LiveCounts* live);
    // The title names the log whose counts are shown; none before any log.
    void ShowLogName(const QString& logName);

    QTextEdit* RichTextBox1;

private:
    QSize SizeForReport() const;
};

}  // namespace corvane
