// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/thumb_style.h"

#include <QPainter>
#include <QStyleOptionSlider>

namespace corvane {
namespace {

// How far the thumb's colour goes from the window's colour towards its
// text's: far enough for a contrast of 3 to 1 in light and dark schemes.
constexpr double kThumbShade = 0.55;
// The thumb stands this far inside the bar's height.
constexpr int kThumbInset = 2;
constexpr double kThumbCornerRadius = 2.0;

QColor Blend(const QColor& from, const QColor& to, double share)
{
    const auto mix = [share](int a, int b) { return static_cast<int>(a + (b - a) * share + 0.5); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

}  // namespace

ThumbStyle::ThumbStyle(QObject* owner) { setParent(owner); }

int ThumbStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const
{
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    return metric == PM_ScrollBarSliderMin ? std::max(value, kThumbMinimumPixels) : value;
}

// The base style draws the bar; the thumb is painted over its own, in the
// contrasting colour, while there is a range to move in.
void ThumbStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr || !(bar->state & State_Enabled) ||
        bar->minimum == bar->maximum) {
        return;
    }
    const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
    const bool across = bar->orientation == Qt::Horizontal;
    const QRect inset = across ? thumb.adjusted(0, kThumbInset, 0, -kThumbInset)
                               : thumb.adjusted(kThumbInset, 0, -kThumbInset, 0);
    const QPalette& palette = option->palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(
        Blend(palette.color(QPalette::Window), palette.color(QPalette::WindowText), kThumbShade));
    painter->drawRoundedRect(inset, kThumbCornerRadius, kThumbCornerRadius);
    painter->restore();
}

void GiveContrastingThumb(QWidget* bar, QObject* owner) { bar->setStyle(new ThumbStyle(owner)); }

}  // namespace corvane
