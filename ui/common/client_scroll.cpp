// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/client_scroll.h"

#include "ui/common/client_area.h"

namespace corvane {
namespace {

// About a third of the default window: the slider and a few boxes.
constexpr int kSmallestWidth = 320;
constexpr int kSmallestHeight = 200;

}  // namespace

ClientScroll::ClientScroll(ClientArea* area, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(area);
}

QSize ClientScroll::sizeHint() const { return widget()->minimumSize(); }

QSize ClientScroll::minimumSizeHint() const { return {kSmallestWidth, kSmallestHeight}; }

}  // namespace corvane
