// SPDX-License-Identifier: GPL-3.0-or-later
// Form1's alarms: "Settings / Alarms..." and the choice kept in the
// settings store, the program of `--on-limit` for one start, the marks of
// channels gone stale and what the alarms must tell the operator.
#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QMessageBox>

#include "ui/common/user_settings.h"
#include "ui/live/alarm_settings_dialog.h"
#include "ui/record/record_panel.h"
#include "ui/window/form1.h"

namespace corvane {
namespace {

// These keys hold the chosen alarms in the user's settings store; each read or write opens the
// store afresh.
constexpr const char* kProgramKey = "alarms/onLimitProgram";
constexpr const char* kStaleAfterKey = "alarms/staleAfterSeconds";
constexpr const char* kNotifyRedKey = "alarms/notifyRed";

AlarmSettings KeptAlarms()
{
    const auto settings = OpenUserSettings();
    AlarmSettings kept;
    kept.OnLimitProgram = settings->value(kProgramKey).toString();
    bool isNumber = false;
    // A stale time that is missing, not a number, zero or negative leaves the AlarmSettings
    // default in place.
    const double seconds = settings->value(kStaleAfterKey).toDouble(&isNumber);
    if (isNumber && seconds > 0) {
        kept.StaleAfterSeconds = seconds;
    }
    // The red notice is on when the key has never been stored.
    kept.NotifyRed = settings->value(kNotifyRedKey, true).toBool();
    return kept;
}

void KeepAlarms(const AlarmSettings& alarms)
{
    const auto settings = OpenUserSettings();
    // All three keys are written, so a default stale time is stored as well.
    settings->setValue(kProgramKey, alarms.OnLimitProgram);
    settings->setValue(kStaleAfterKey, alarms.StaleAfterSeconds);
    settings->setValue(kNotifyRedKey, alarms.NotifyRed);
}

}  // namespace

void Form1::BuildAlarmMenu()
{
    QAction* alarms = MnuSettings->addAction("&Alarms...", this, &Form1::ChooseAlarms);
    alarms->setObjectName("MnuAlarms");
}

void Form1::ChooseAlarms()
{
    AlarmSettingsDialog dialog(KeptAlarms(), this);
    if (dialog.exec() == QDialog::Accepted) {
        KeepAlarms(dialog.Settings());
        // Once the operator saves a choice, the program given for this start no longer overrides
        // the stored one.
        onLimitForThisStart_.clear();
    }
}

AlarmSettings Form1::Alarms() const
{
    // Only the program can be overridden for this start; the stale time and red notice always come
    // from the store.
    AlarmSettings alarms = KeptAlarms();
    if (!onLimitForThisStart_.isEmpty()) {
        alarms.OnLimitProgram = onLimitForThisStart_;
    }
    return alarms;
}

void Form1::MarkStale(int channel, std::optional<std::int64_t> sinceMs)
{
    // Milliseconds since the epoch become a UTC time for the panel, and nullopt marks the channel
    // fresh.
    record_->MarkStale(channel, sinceMs ? std::optional<QDateTime>(
                                              QDateTime::fromMSecsSinceEpoch(*sinceMs, Qt::UTC))
                                        : std::nullopt);
}

void Form1::ShowAlarmProblem(const QString& text)
{
    // The box is opened window-modal and deleted on close, so this returns without waiting for the
    // operator.
    auto* box = new QMessageBox(QMessageBox::Warning, "Alarms", text, QMessageBox::Ok, this);
    box->setObjectName("AlarmProblem");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace corvane
