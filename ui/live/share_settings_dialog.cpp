// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/live/share_settings_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "runs/sids_poster.h"
#include "runs/station_location.h"

namespace corvane {
namespace {

// Upper end of the NORAD spin box; its lower end, 0, is shown as the special-value text.
constexpr int kMaxNoradId = 999999999;

}  // namespace

ShareSettingsDialog::ShareSettingsDialog(const ShareSettings& settings, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("ShareSettingsDialog");
    setWindowTitle("Share Frames");
    enabled_ = new QCheckBox("&Share the satellite's frames with these servers", this);
    enabled_->setObjectName("ShareEnabled");
    enabled_->setChecked(settings.Enabled);
    // One server per line, the split that Settings() undoes.
    servers_ = new QPlainTextEdit(settings.Servers.join('\n'), this);
    servers_->setObjectName("ShareServers");
    servers_->setPlaceholderText("https://server.example/sids, one a line");
    // Tab moves focus on instead of typing a tab character into the URL list.
    servers_->setTabChangesFocus(true);
    location_ = new QLineEdit(settings.Location, this);
    location_->setObjectName("StationLocation");
    location_->setPlaceholderText("48.15N,11.58E or JN58td");
    norad_ = new QSpinBox(this);
    norad_->setObjectName("NoradId");
    norad_->setRange(0, kMaxNoradId);
    // The special-value text stands in for the minimum, 0, which ShareSettings reads as the
    // definition's own number.
    norad_->setSpecialValueText("the definition's");
    norad_->setValue(static_cast<int>(settings.NoradId));
    problem_ = new QLabel(this);
    problem_->setObjectName("ShareProblem");
    problem_->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes to this class's accept override, which validates first; Cancel goes straight to
    // QDialog::reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &ShareSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(enabled_);
    form->addRow("Ser&vers:", servers_);
    form->addRow("Station &location:", location_);
    form->addRow("Satellite's &NORAD number:", norad_);
    form->addRow(problem_);
    form->addRow(buttons);
}

ShareSettings ShareSettingsDialog::Settings() const
{
    ShareSettings settings;
    settings.Enabled = enabled_->isChecked();
    // Blank and whitespace-only lines are dropped and each URL is trimmed, so the lines "a", "", "
    // b " yield two servers, "a" and "b".
    for (const QString& line : servers_->toPlainText().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            settings.Servers << line.trimmed();
        }
    }
    settings.Location = location_->text().trimmed();
    settings.NoradId = norad_->value();
    return settings;
}

QString ShareSettingsDialog::Problem() const
{
    // Checks exactly what Settings() would hand back, so only trimmed, non-blank lines are judged.
    const ShareSettings settings = Settings();
    // Only the first unusable URL is reported; the next is found after that one is corrected and
    // OK is pressed again.
    for (const QString& url : settings.Servers) {
        if (!IsServerUrl(url.toStdString())) {
            return "Not a server's URL (http:// or https://, no user name or password): " + url;
        }
    }
    // An empty location is accepted; only a place that was typed must parse.
    if (!settings.Location.isEmpty() && !ParseStationLocation(settings.Location.toStdString())) {
        return "The station's location is DD.ddN,DDD.ddE or a Maidenhead locator.";
    }
    return {};
}

void ShareSettingsDialog::accept()
{
    const QString problem = Problem();
    // The label is set even to an empty text, so a problem shown by an earlier OK disappears once
    // it is corrected.
    problem_->setText(problem);
    if (problem.isEmpty()) {
        QDialog::accept();
    }
}

}  // namespace corvane
