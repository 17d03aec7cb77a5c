// SPDX-License-Identifier: GPL-3.0-or-later
// ElidedLineEdit: a read-only text box that keeps its whole text (text() and
// the tool tip) but, when the text is wider than the box, shows it with the
// middle left out, so both ends stay readable. A text that starts with one of
// the kept heads (such as "cannot write ") keeps that head whole and loses
// the middle of what follows it.
#pragma once

#include <QLineEdit>
#include <QStringList>

namespace corvane {

class ElidedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ElidedLineEdit(QWidget* parent = nullptr);

    void SetKeptHeads(const QStringList& heads) { keptHeads_ = heads; }

    // The text as the box shows it now.
    QString DisplayedText() const;
    // The width, in pixels, the box has for its text.
    int TextRoom() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString KeptHead() const;

    QStringList keptHeads_;
};

}  // namespace corvane
