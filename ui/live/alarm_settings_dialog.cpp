// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/live/alarm_settings_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>

namespace corvane {
namespace {

// The stale time can be set from one second to one day.
constexpr int kShortestStaleSeconds = 1;
constexpr int kLongestStaleSeconds = 24 * 60 * 60;

}  // namespace

AlarmSettingsDialog::AlarmSettingsDialog(const AlarmSettings& settings, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("AlarmSettingsDialog");
    setWindowTitle("Alarms");
    program_ = new QLineEdit(settings.OnLimitProgram, this);
    program_->setObjectName("OnLimitProgram");
    program_->setPlaceholderText("none");
    // The tooltip lists the environment variables that carry the event to the program.
    program_->setToolTip(
        "Started without arguments for each limit event of a live session, the event in "
        "CORVANE_CHANNEL, CORVANE_NAME, CORVANE_STATE, CORVANE_PREVIOUS, CORVANE_VALUE, "
        "CORVANE_UNIT and CORVANE_TIMESTAMP");
    auto* browse = new QPushButton("&Browse...", this);
    connect(browse, &QPushButton::clicked, this, &AlarmSettingsDialog::Browse);
    auto* programRow = new QHBoxLayout;
    programRow->addWidget(program_, 1);
    programRow->addWidget(browse);

    staleAfter_ = new QSpinBox(this);
    staleAfter_->setObjectName("StaleAfter");
    staleAfter_->setRange(kShortestStaleSeconds, kLongestStaleSeconds);
    staleAfter_->setSuffix(" s");
    // Rounded to whole seconds, so 2.6 shows as 3. QSpinBox clamps a value outside the range to
    // the nearest end.
    staleAfter_->setValue(static_cast<int>(std::lround(settings.StaleAfterSeconds)));

    notifyRed_ = new QCheckBox("Notify the desktop when a limit goes red", this);
    notifyRed_->setObjectName("NotifyRed");
    notifyRed_->setChecked(settings.NotifyRed);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow("&Program for each limit event:", programRow);
    form->addRow("Channel &stale after:", staleAfter_);
    form->addRow(notifyRed_);
    form->addRow(buttons);
}

AlarmSettings AlarmSettingsDialog::Settings() const
{
    // The program text is trimmed, so a box holding only blanks gives an empty program, that is,
    // none.
    return {program_->text().trimmed(), static_cast<double>(staleAfter_->value()),
            notifyRed_->isChecked()};
}

void AlarmSettingsDialog::Browse()
{
    const QString path = QFileDialog::getOpenFileName(this, "Program for Each Limit Event");
    // A cancelled file dialog returns an empty path, and the box keeps its text.
    if (!path.isEmpty()) {
        program_->setText(path);
    }
}

}  // namespace corvane
