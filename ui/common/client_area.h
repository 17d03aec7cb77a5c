// SPDX-License-Identifier: GPL-3.0-or-later
// ClientArea: the main window's client area. Its controls are placed in
// twips for the window's default size, which is also its smallest; when the
// window grows, each control registered with Follow() takes its share of the
// extra room: it moves with it, grows with it, or both.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

namespace corvane {

// Fractions of the extra width (X) and height (Y) a control moves by and
// grows by.
struct ExtraRoomShare {
    double MoveX = 0.0;
    double GrowX = 0.0;
    double MoveY = 0.0;
    double GrowY = 0.0;
};

class ClientArea : public QWidget {
    Q_OBJECT
public:
    ClientArea(int widthTwips, int heightTwips, QWidget* parent = nullptr);

    // `control` (a child at any depth) keeps its present geometry at the
    // default size and takes `share` of the extra room beyond it.
    void Follow(QWidget* control, ExtraRoomShare share);

    QSize sizeHint() const override { return minimumSize(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Placement {
        QPointer<QWidget> Control;
        QRect Base;
        ExtraRoomShare Share;
    };

    std::vector<Placement> placements_;
};

}  // namespace corvane
