// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/window_controls.h"

#include <QGroupBox>
#include <QLineEdit>

#include "ui/common/window_style.h"

namespace corvane {

// For example, ArrayName("Lamp", 3) gives "Lamp_3".
QString ArrayName(const char* name, int index) { return QString("%1_%2").arg(name).arg(index); }

QLineEdit* MakeBox(QWidget* parent, const QString& name, int left, int top, int width, int height,
                   bool readOnly)
{
    // The box gets `parent` as its Qt parent, which therefore deletes it.
    auto* box = MakeControl<QLineEdit>(parent, name, left, top, width, height);
    box->setReadOnly(readOnly);
    return box;
}

QLineEdit* MakeButtonFaceBox(QWidget* parent, const QString& name, int left, int top, int width,
                             int height, const QColor& text)
{
    QLineEdit* box = MakeBox(parent, name, left, top, width, height, true);
    // The background is read from the parent's palette, so the box matches the surface it sits on.
    SetBoxColours(box, ButtonFace(parent), text);
    return box;
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const char* caption, int left, int top,
                     int width, int height)
{
    auto* frame = MakeControl<QGroupBox>(parent, name, left, top, width, height);
    frame->setTitle(caption);
    // Child widgets inherit this bold font unless UseRegularFont is called on the frame.
    frame->setFont(SansFont(kSmallPointSize, true));
    return frame;
}

void UseRegularFont(QWidget* frame)
{
    // Call this after the frame's contents exist. Only the direct children present now get the
    // regular font, and any child added later takes the frame's bold caption font.
    for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setFont(SansFont(kSmallPointSize));
    }
}

}  // namespace corvane
