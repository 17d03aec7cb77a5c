// SPDX-License-Identifier: GPL-3.0-or-later
// ThumbStyle: the window's style for one scroll bar, with a thumb that is
// at least 16 pixels long and drawn in a colour that stands out from the
// track, so a position among thousands of records can be seen and taken.
#pragma once

#include <QProxyStyle>

namespace corvane {

inline constexpr int kThumbMinimumPixels = 16;

class ThumbStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over the application's style; lives as long as `owner`.
    explicit ThumbStyle(QObject* owner);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};

// Gives `bar` a ThumbStyle owned by `owner`, which the bar must not
// outlive: a widget does not own its style.
void GiveContrastingThumb(QWidget* bar, QObject* owner);

}  // namespace corvane
