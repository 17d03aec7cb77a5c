// SPDX-License-Identifier: GPL-3.0-or-later
// "Settings / Alarms...": the program started for each limit event of a
// live session, how long a channel may be quiet before it is stale, and
// whether a change to red is a desktop notification.
#pragma once

#include <QDialog>

#include "ui/live/alarm_settings.h"

QT_BEGIN_NAMESPACE
class QCheckBox;
class QLineEdit;
class QSpinBox;
QT_END_NAMESPACE

namespace corvane {

class AlarmSettingsDialog : public QDialog {
    Q_OBJECT
public:
    AlarmSettingsDialog(const AlarmSettings& settings, QWidget* parent = nullptr);

    AlarmSettings Settings() const;

private:
    void Browse();

    QLineEdit* program_ = nullptr;
    QSpinBox* staleAfter_ = nullptr;
    QCheckBox* notifyRed_ = nullptr;
};

}  // namespace corvane
