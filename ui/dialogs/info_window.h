// SPDX-License-Identifier: GPL-3.0-or-later
// The About window ("Info"): product name, maker, version line, addresses
// and a picture, centred on the main window. It has at least its classic
// size and grows so that every text shows whole.
#pragma once

#include <QWidget>

QT_BEGIN_NAMESPACE
class QGroupBox;
class QLabel;
QT_END_NAMESPACE

namespace corvane {

// "Version 1.3    (Mar 28, 2008)"
QString VersionLine();

class InfoWindow : public QWidget {
    Q_OBJECT
public:
    explicit InfoWindow(const QWidget* mainWindow, QWidget* parent = nullptr);

    QLabel* Label2;  // the version line

private:
    static void FitToText(QLabel* label);
    QLabel* AddLabel(const char* name, const QString& text, int left, int top, int width,
                     int height, QWidget* parent = nullptr);
};

}  // namespace corvane
