// SPDX-License-Identifier: GPL-3.0-or-later
// ElidedLabel: a one-line label that keeps its whole text (text() and the
// tool tip) but, when the text is wider than the label, shows it with the
// middle left out, so its start and its end stay readable. Its width never
// follows its text, so a new text does not lay the window out again.
#pragma once

#include <QLabel>

namespace corvane {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // Shows `text` and offers the whole of it as the tool tip.
    void ShowText(const QString& text);
    // The text as the label shows it now.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane
