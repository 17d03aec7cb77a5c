// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/statistics_window.h"
#include "ui/common/close_on_escape.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

#include "model/cp1252.h"
#include "runs/live_session.h"
#include "runs/run_texts.h"
#include "ui/common/twips.h"
#include "ui/common/window_style.h"

namespace corvane {
namespace {

constexpr const char* kTitle = "Statistics";

// The smallest size; the window grows to show the whole report.
constexpr int kWindowWidth = 4680;
constexpr int kWindowHeight = 3195;
constexpr QRgb kTitleColour = 0x0000FF;
constexpr QRgb kTextColour = 0x000000;

}  // namespace

void AddText(QTextEdit* box, const QString& text, const QColor& colour)
{
    QString lines = text;
    // Turning CR LF into LF before inserting keeps a stray CR out of the box, since insertText
    // already makes each LF a paragraph break.
    lines.replace("\r\n", "\n");
    QTextCursor cursor = box->textCursor();
    const int start = cursor.position();
    cursor.clearSelection();
    cursor.insertText(lines);
    const int end = cursor.position();
    // The range just inserted is selected and only that range gets the colour, so earlier text
    // keeps its own colour.
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(colour);
    cursor.mergeCharFormat(format);
    // Collapsing the selection leaves the caret after the new text, so the next AddText call
    // appends there.
    cursor.setPosition(end);
    box->setTextCursor(cursor);
}

StatisticsWindow::StatisticsWindow(const TelemetryStore& store, const FramingCounts& framing,
                                   const LiveCounts* live, QWidget* parent)
    : QWidget(parent, Qt::Window), RichTextBox1(new QTextEdit(this))
{
    setObjectName("Statistics");
    setWindowTitle(kTitle);
    // Closing the window frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    RichTextBox1->setObjectName("RichTextBox1");
    // The font is set before ShowReport because SizeForReport measures the text in it.
    RichTextBox1->setFont(CourierFont(kLargePointSize));
    RichTextBox1->setReadOnly(true);
    CloseOnEscape(this);
    ShowReport(store, framing, live);
}

void StatisticsWindow::ShowLogName(const QString& logName)
{
    setWindowTitle(logName.isEmpty() ? QString(kTitle) : QString("%1: %2").arg(kTitle, logName));
}

void StatisticsWindow::ShowReport(const TelemetryStore& store, const FramingCounts& framing,
                                  const LiveCounts* live)
{
    // Clearing first makes each call replace the report rather than add to it.
    RichTextBox1->clear();
    for (const ReportPiece& piece : StatisticsReport(store, framing, live)) {
        AddText(RichTextBox1, QString::fromStdString(Cp1252ToUtf8(piece.Text)),
                QColor::fromRgb(piece.Kind == ReportPieceKind::Title ? kTitleColour : kTextColour));
    }
    // The caret goes back to the start so the top of the report is in view.
    RichTextBox1->moveCursor(QTextCursor::Start);
    // The size is fixed anew for each report, and the box is then set to fill the window by hand.
    setFixedSize(SizeForReport());
    RichTextBox1->setGeometry(rect());
}

// The report's lines unwrapped and all of them in view, within the box's frame.
QSize StatisticsWindow::SizeForReport() const
{
    QTextDocument* report = RichTextBox1->document();
    // A text width of -1 turns wrapping off, so idealWidth gives the widest line unwrapped.
    report->setTextWidth(-1);
    const int frame = 2 * RichTextBox1->frameWidth();
    const QSize smallest = TwipSize(kWindowWidth, kWindowHeight);
    const int width =
        std::max(smallest.width(), static_cast<int>(std::ceil(report->idealWidth())) + frame);
    // The height is measured at the chosen width: for example, an ideal width of 300.2 with frame
    // width 2 gives ceil(300.2) + 4 = 305 when that beats the smallest width.
    report->setTextWidth(width - frame);
    const int height =
        std::max(smallest.height(), static_cast<int>(std::ceil(report->size().height())) + frame);
    return {width, height};
}

}  // namespace corvane
