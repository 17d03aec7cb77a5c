// SPDX-License-Identifier: GPL-3.0-or-later
// CallSignBox: the main window's call-sign box and the settings file that
// keeps its text: read once at start, rewritten on every change. The call
// sign goes into the output files in Windows-1252.
#pragma once

#include <QObject>
#include <string>

#include "ui/common/client_area.h"

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QWidget;
QT_END_NAMESPACE

namespace corvane {

class CallSignBox : public QObject {
    Q_OBJECT
public:
    // Builds the box into the window's client area `area`.
    CallSignBox(QWidget* area, QObject* parent);

    // Fills the box from the settings file in the current directory.
    void Load();
    bool IsEmpty() const;
    // The call sign in Windows-1252.
    std::string CallSign() const;
    // The box takes `share` of the window's extra room.
    void Follow(ClientArea& area, ExtraRoomShare share) const;

signals:
    // The settings file at `path` could not be written.
    void CannotWrite(const std::string& path);

private:
    void Save(const QString& text);

    QLabel* caption_ = nullptr;
    QLineEdit* Text7 = nullptr;
    std::string settingsPath_;
};

}  // namespace corvane
