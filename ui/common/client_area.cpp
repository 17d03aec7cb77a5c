// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/client_area.h"

#include <QResizeEvent>
#include <cmath>

#include "ui/common/twips.h"

namespace corvane {
namespace {

int Share(double fraction, int extra) { return static_cast<int>(std::lround(fraction * extra)); }

}  // namespace

ClientArea::ClientArea(int widthTwips, int heightTwips, QWidget* parent) : QWidget(parent)
{
    setMinimumSize(TwipSize(widthTwips, heightTwips));
    resize(minimumSize());
}

void ClientArea::Follow(QWidget* control, ExtraRoomShare share)
{
    placements_.push_back({control, control->geometry(), share});
}

// Edges are rounded from their own fractions, so two controls that share
// the extra room between them neither overlap nor leave a gap.
void ClientArea::resizeEvent(QResizeEvent* event)
{
    const int dx = std::max(0, width() - minimumWidth());
    const int dy = std::max(0, height() - minimumHeight());
    for (const Placement& placement : placements_) {
        if (placement.Control == nullptr) {
            continue;
        }
        const ExtraRoomShare& s = placement.Share;
        const QRect& base = placement.Base;
        const int left = base.left() + Share(s.MoveX, dx);
        const int right = base.left() + base.width() + Share(s.MoveX + s.GrowX, dx);
        const int top = base.top() + Share(s.MoveY, dy);
        const int bottom = base.top() + base.height() + Share(s.MoveY + s.GrowY, dy);
        placement.Control->setGeometry(left, top, right - left, bottom - top);
    }
    QWidget::resizeEvent(event);
}

}  // namespace corvane
