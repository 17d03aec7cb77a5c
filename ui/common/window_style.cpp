// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/window_style.h"

#include <QLineEdit>
#include <QPalette>
#include <QStringList>

namespace corvane {

QFont SansFont(double pointSize, bool bold)
{
    QFont font;
    // Qt tries these families in order and uses the first one that is installed. The style hint
    // picks a sans-serif substitute when none of them is.
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans",
                      "Nimbus Sans", "Helvetica", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont CourierFont(double pointSize)
{
    QFont font;
    font.setFamilies(
        {"Courier New", "Courier", "Nimbus Mono PS", "Liberation Mono", "DejaVu Sans Mono"});
    font.setStyleHint(QFont::TypeWriter);
    // The request also asks for fixed pitch, so a substitute outside the list still keeps its
    // characters in columns.
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    return font;
}

void SetBoxColours(QLineEdit* box, const QColor& background, const QColor& text)
{
    // Starting from the box's own palette keeps every role other than Base and Text as it was.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, text);
    box->setPalette(palette);
}

// The colour is read from the given widget's palette, so a widget with its own palette gives its
// own button colour.
QColor ButtonFace(const QWidget* widget) { return widget->palette().color(QPalette::Button); }

}  // namespace corvane
