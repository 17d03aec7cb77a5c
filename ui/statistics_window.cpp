/*
 * Builds the Statistics window as a read-only Courier text box that covers the whole fixed-size
 * window, and fills it from StatisticsReport. Each piece of the report is converted from
 * Windows-1252 to UTF-8 and appended by AddText, in the title colour for title pieces and the text
 * colour for the rest, so the pieces appear in report order.
 */
#include "ui/statistics_window.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "output/cp1252.h"
#include "runs/run_texts.h"
#include "ui/twips.h"
#include "ui/window_style.h"

namespace corvane {
namespace {

constexpr int kWindowWidth = 4680;
constexpr int kWindowHeight = 3195;
constexpr QRgb kTitleColour = 0x0000FF;
constexpr QRgb kTextColour = 0x000000;

}  // namespace

void AddText(QTextEdit* box, const QString& text, const QColor& colour)
{
    QString lines = text;
    lines.replace("\r\n", "\n");
    QTextCursor cursor = box->textCursor();
    // The start is kept so that only the inserted text gets selected and coloured. For example,
    // five characters inserted at position 10 select 10 to 15.
    const int start = cursor.position();
    cursor.clearSelection();
    cursor.insertText(lines);
    const int end = cursor.position();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(colour);
    // Merging changes only the foreground and keeps the box's font and other character formats.
    cursor.mergeCharFormat(format);
    cursor.setPosition(end);
    // Writing the cursor back leaves the caret at the end, so the next AddText call continues
    // after this piece.
    box->setTextCursor(cursor);
}

StatisticsWindow::StatisticsWindow(const TelemetryStore& store, QWidget* parent)
    : QWidget(parent, Qt::Window), RichTextBox1(new QTextEdit(this))
{
    setObjectName("Statistics");
    setWindowTitle("Statistics");
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(TwipSize(kWindowWidth, kWindowHeight));
    RichTextBox1->setObjectName("RichTextBox1");
    // The window's size is fixed, so matching its rect once keeps the box covering the window.
    RichTextBox1->setGeometry(rect());
    RichTextBox1->setFont(CourierFont(kLargePointSize));
    RichTextBox1->setReadOnly(true);
    for (const ReportPiece& piece : StatisticsReport(store)) {
        AddText(RichTextBox1, QString::fromStdString(Cp1252ToUtf8(piece.Text)),
                QColor::fromRgb(piece.Kind == ReportPieceKind::Title ? kTitleColour : kTextColour));
    }
    // The report is taller than the window: the reader starts at its title.
    RichTextBox1->moveCursor(QTextCursor::Start);
}

}  // namespace corvane
