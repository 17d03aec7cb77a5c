// SPDX-License-Identifier: GPL-3.0-or-later
// "Settings / Share Frames...": whether the satellite's frames go to the
// community's telemetry servers, the servers (one URL a line), the
// station's place and the satellite's catalogue number. OK is refused,
// with the reason under the fields, while a URL or the place cannot be used.
#pragma once

#include <QDialog>

#include "ui/live/share_settings.h"

QT_BEGIN_NAMESPACE
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
QT_END_NAMESPACE

namespace corvane {

class ShareSettingsDialog : public QDialog {
    Q_OBJECT
public:
    ShareSettingsDialog(const ShareSettings& settings, QWidget* parent = nullptr);

    ShareSettings Settings() const;
    void accept() override;

private:
    // Empty when every field can be used, else what is wrong.
    QString Problem() const;

    QCheckBox* enabled_ = nullptr;
    QPlainTextEdit* servers_ = nullptr;
    QLineEdit* location_ = nullptr;
    QSpinBox* norad_ = nullptr;
    QLabel* problem_ = nullptr;
};

}  // namespace corvane
