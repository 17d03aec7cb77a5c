// SPDX-License-Identifier: GPL-3.0-or-later
// Form1's frame sharing: "Settings / Share Frames..." and the choice kept
// in the settings store, the servers of `--sids` for one start, the
// sharing the window's decodes and live sessions offer their frames to,
// and its line on the status bar.
#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include "model/cp1252.h"
#include "output/settings_file.h"
#include "runs/frame_sharing.h"
#include "runs/share_texts.h"
#include "runs/sids_spool.h"
#include "ui/common/user_settings.h"
#include "ui/live/share_settings_dialog.h"
#include "ui/window/form1.h"
#include "ui/window/status_line.h"

namespace corvane {
namespace {

constexpr const char* kEnabledKey = "share/enabled";
constexpr const char* kServersKey = "share/servers";
constexpr const char* kLocationKey = "share/location";
constexpr const char* kNoradKey = "share/noradId";
// How often the status bar's sharing line is refreshed (its "next try in").
constexpr int kShareRefreshMs = 1000;
constexpr const char* kSatelliteCallDefault = "PACSAT";

ShareSettings KeptSharing()
{
    const auto settings = OpenUserSettings();
    ShareSettings kept;
    kept.Enabled = settings->value(kEnabledKey, false).toBool();
    kept.Servers = settings->value(kServersKey).toStringList();
    kept.Location = settings->value(kLocationKey).toString();
    kept.NoradId = settings->value(kNoradKey, 0).toLongLong();
    return kept;
}

void KeepSharing(const ShareSettings& share)
{
    const auto settings = OpenUserSettings();
    settings->setValue(kEnabledKey, share.Enabled);
    settings->setValue(kServersKey, share.Servers);
    settings->setValue(kLocationKey, share.Location);
    settings->setValue(kNoradKey, share.NoradId);
}

// Each server's own line, for the tool tip.
QString ServersText(const std::vector<ServerShare>& servers)
{
    QStringList lines;
    for (const ServerShare& server : servers) {
        QString line =
            QString::fromStdString(server.Url) + QString(": %1 posted, %2 waiting, %3 refused")
                                                     .arg(server.Posted)
                                                     .arg(server.Waiting)
                                                     .arg(server.Refused);
        if (const std::string failure = ShareFailureText(server); !failure.empty()) {
            line += " (" + QString::fromStdString(failure) + ")";
        }
        lines << line;
    }
    return lines.join('\n');
}

// The settings frames are shared by, or why they are not shared.
struct SharingChoice {
    std::optional<SharingSettings> Settings;
    std::string Key;  // what a sharing is remade for when it changes
    QString Refused;  // empty when the operator shares nothing, or shares
};

SharingChoice ChoiceOf(const ShareSettings& kept, const std::string& callSign,
                       const SpacecraftDefinition& definition)
{
    SharingChoice choice;
    if (!kept.Enabled || kept.Servers.isEmpty()) {
        return choice;
    }
    const auto location = ParseStationLocation(kept.Location.toStdString());
    const auto& satellite = definition.Satellite;
    const long long norad =
        kept.NoradId > 0 ? kept.NoradId : (satellite ? satellite->NoradId.value_or(0) : 0);
    if (callSign.empty() || callSign == kDefaultCallSign) {
        choice.Refused = QString("not sharing: type your call sign (not %1)").arg(kDefaultCallSign);
    } else if (!location) {
        choice.Refused = "not sharing: the station's location is missing (Settings / Share Frames)";
    } else if (norad <= 0) {
        choice.Refused = "not sharing: the satellite's NORAD number is missing";
    }
    if (!choice.Refused.isEmpty()) {
        return choice;
    }
    SharingSettings& settings = choice.Settings.emplace();
    for (const QString& url : kept.Servers) {
        settings.Servers.push_back(url.toStdString());
    }
    settings.Station = {Cp1252ToUtf8(callSign), *location, norad};
    settings.SatelliteCall =
        satellite && !satellite->Call.empty() ? satellite->Call : kSatelliteCallDefault;
    settings.SpoolFolder = SpoolFolder();
    choice.Key = kept.Servers.join(' ').toStdString() + '\n' + callSign + '\n' +
                 kept.Location.toStdString() + '\n' + std::to_string(norad) + '\n' +
                 settings.SatelliteCall;
    return choice;
}

}  // namespace

void Form1::BuildShareMenu()
{
    QAction* share = MnuSettings->addAction("Share &Frames...", this, &Form1::ChooseSharing);
    share->setObjectName("MnuShareFrames");
    sharingFact_ = new QLabel;
    sharingFact_->setObjectName("SharingFact");
    sharingFact_->setVisible(false);
    statusLine_->AddFact(sharingFact_);
    keptSharing_ = KeptSharing();
    // Sharing starts with the window, so what waits in a server's spool
    // goes without a run, and the call sign box's changes take effect; the
    // settings store is read once, and written when the operator chooses.
    auto* refresh = new QTimer(this);
    connect(refresh, &QTimer::timeout, this, [this] {
        Sharing();
        ShowSharing();
    });
    refresh->start(kShareRefreshMs);
}

void Form1::ChooseSharing()
{
    ShareSettingsDialog dialog(keptSharing_, this);
    if (dialog.exec() == QDialog::Accepted) {
        keptSharing_ = dialog.Settings();
        KeepSharing(keptSharing_);
        sidsForThisStart_.clear();
        Sharing();
        ShowSharing();
    }
}

void Form1::UseSidsServers(const QStringList& urls) { sidsForThisStart_ = urls; }

std::shared_ptr<FrameSharing> Form1::Sharing()
{
    ShareSettings kept = keptSharing_;
    if (!sidsForThisStart_.isEmpty()) {
        kept.Servers = sidsForThisStart_;
        kept.Enabled = true;
    }
    SharingChoice choice = ChoiceOf(kept, CallSign(), decoder_.Definition());
    sharingRefused_ = choice.Refused;
    if (!choice.Settings) {
        sharing_.reset();
        sharingKey_.clear();
        return nullptr;
    }
    if (!sharing_ || choice.Key != sharingKey_) {
        sharing_ = std::make_shared<FrameSharing>(std::move(*choice.Settings));
        sharingKey_ = choice.Key;
    }
    return sharing_;
}

void Form1::ShareDecodedFrame(void* window, const FrameVerdict& verdict)
{
    auto& form = *static_cast<Form1*>(window);
    if (form.sharing_) {
        form.sharing_->Offer(form.store_, verdict);
    }
}

void Form1::ShowSharing()
{
    QString text = sharingRefused_;
    QString details;
    if (sharing_) {
        const std::vector<ServerShare> servers = sharing_->Servers();
        text =
            QString::fromStdString(SharingStatusText(servers, QDateTime::currentMSecsSinceEpoch()));
        details = ServersText(servers);
        if (const std::string untimed = WithoutTimeText(sharing_->WithoutTime());
            !untimed.empty()) {
            details += '\n' + QString::fromStdString(untimed);
        }
    }
    sharingFact_->setVisible(!text.isEmpty());
    sharingFact_->setText(text);
    sharingFact_->setToolTip(details);
}

}  // namespace corvane
