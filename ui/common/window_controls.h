// SPDX-License-Identifier: GPL-3.0-or-later
// The makers of the main window's controls, shared by the window and its
// parts: each control gets its object name and its place in twips in its
// parent, so tests and tools find it by name and the layout keeps its
// proportions.
#pragma once

#include <QColor>
#include <QString>

#include "ui/common/twips.h"

QT_BEGIN_NAMESPACE
class QGroupBox;
class QLineEdit;
class QWidget;
QT_END_NAMESPACE

namespace corvane {

// "Name_index", the name of one control of a control array.
QString ArrayName(const char* name, int index);

template <typename T>
T* MakeControl(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    auto* control = new T(parent);
    control->setObjectName(name);
    PlaceAt(control, left, top, width, height);
    return control;
}

QLineEdit* MakeBox(QWidget* parent, const QString& name, int left, int top, int width, int height,
                   bool readOnly);

// A read-only box on the button face, as the boxes that only show things are.
QLineEdit* MakeButtonFaceBox(QWidget* parent, const QString& name, int left, int top, int width,
                             int height, const QColor& text);

// A frame with a bold caption.
QGroupBox* MakeFrame(QWidget* parent, const char* name, const char* caption, int left, int top,
                     int width, int height);

// A frame's bold caption font must not pass on to its contents.
void UseRegularFont(QWidget* frame);

}  // namespace corvane
