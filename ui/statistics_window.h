// SPDX-License-Identifier: GPL-3.0-or-later
// The Statistics window: the frame counts of the last run as coloured text
// in a rich text box, composed when the window is built and again as a
// live session goes on. The window has at least its classic size and grows
// to show the whole report.
#pragma once

#include <QColor>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QTextEdit;
QT_END_NAMESPACE

namespace corvane {

struct TelemetryStore;
struct FramingCounts;
struct LiveCounts;

// Appends `text` at the caret of `box` in `colour` and leaves the caret
// after it. CR LF line breaks become the box's own line breaks.
void AddText(QTextEdit* box, const QString& text, const QColor& colour);

class StatisticsWindow : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsWindow(const TelemetryStore& store, QWidget* parent = nullptr);

    // Composes the report of `store` afresh; with the framing's counts of
    // the run, and a live session's own counts when it is one.
    void ShowReport(const TelemetryStore& store);
    void ShowReport(const TelemetryStore& store, const FramingCounts& framing,
                    const LiveCounts* live);

    QTextEdit* RichTextBox1;

private:
    QSize SizeForReport() const;
};

}  // namespace corvane
