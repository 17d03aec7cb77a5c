// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/elided_line_edit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace corvane {
namespace {

// A line edit keeps this many pixels free on each side of its text.
constexpr int kLineEditInnerMargin = 2;

}  // namespace

ElidedLineEdit::ElidedLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    // Any change of text, whether through ShowText or a direct setText, refreshes the tool tip and
    // scrolls back to the start.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        setToolTip(text);
        // The start of the text is what a reader looks for first.
        setCursorPosition(0);
    });
}

int ElidedLineEdit::TextRoom() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // The style's contents rectangle, less the text margins and the inner margin on both sides, is
    // the same area paintEvent draws the elided text into.
    return contents.marginsRemoved(textMargins()).width() - 2 * kLineEditInnerMargin;
}

void ElidedLineEdit::ShowText(const QString& text, qsizetype keptHead)
{
    // The head is stored before setText so the next paint uses it; update() repaints even when the
    // text is unchanged and only the head length differs.
    keptHead_ = keptHead;
    setText(text);
    update();
}

QString ElidedLineEdit::DisplayedText() const
{
    const QFontMetrics metrics = fontMetrics();
    const int room = TextRoom();
    if (metrics.horizontalAdvance(text()) <= room) {
        return text();
    }
    // The head stays whole and only the tail is elided into the room left. For example, a
    // 200-pixel box with an 80-pixel head leaves 120 pixels for the tail. A keptHead_ beyond the
    // text's length makes the whole text the head and leaves an empty tail.
    const QString head = text().left(keptHead_);
    const QString tail = text().mid(head.size());
    return head + metrics.elidedText(tail, Qt::ElideMiddle, room - metrics.horizontalAdvance(head));
}

void ElidedLineEdit::paintEvent(QPaintEvent* event)
{
    const QString shown = DisplayedText();
    // When nothing is left out, the base class paints as usual, with its cursor, selection and
    // scrolling.
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The frame is drawn by the style as usual; only the text is drawn here, left-aligned in the
    // area TextRoom measures.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    area = area.marginsRemoved(textMargins())
               .adjusted(kLineEditInnerMargin, 0, -kLineEditInnerMargin, 0);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(area, static_cast<int>(Qt::AlignVCenter | Qt::AlignLeft), shown);
}

}  // namespace corvane
