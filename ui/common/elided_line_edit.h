// SPDX-License-Identifier: GPL-3.0-or-later
// ElidedLineEdit: a read-only text box that keeps its whole text (text() and
// the tool tip) but, when the text is wider than the box, shows it with the
// middle left out, so both ends stay readable. A text shown with a kept head
// (the words before a path, "cannot write ") keeps that head whole and loses
// the middle of what follows it.
#pragma once

#include <QLineEdit>

namespace corvane {

class ElidedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ElidedLineEdit(QWidget* parent = nullptr);

    // Shows `text`; its first `keptHead` characters are never left out.
    void ShowText(const QString& text, qsizetype keptHead = 0);

    // The text as the box shows it now.
    QString DisplayedText() const;
    // The width, in pixels, the box has for its text.
    int TextRoom() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qsizetype keptHead_ = 0;
};

}  // namespace corvane
