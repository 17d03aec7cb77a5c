// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/call_sign_box.h"

#include <QLineEdit>

#include "output/settings_file.h"
#include "ui/common/cp1252_text.h"
#include "ui/common/window_controls.h"
#include "ui/common/window_style.h"

namespace corvane {

CallSignBox::CallSignBox(QWidget* area, QObject* parent) : QObject(parent)
{
    Text7 = MakeBox(area, "Text7", 120, 7320, 2055, 285, false);
    SetBoxColours(Text7, ButtonFace(area), area->palette().color(QPalette::Text));
    Text7->setFont(SansFont(kSmallPointSize, true));
    connect(Text7, &QLineEdit::textChanged, this, &CallSignBox::Save);
}

// Filling the box is a change like any other: the file is written afresh.
void CallSignBox::Load()
{
    const LoadedSettings settings = LoadSettings();
    settingsPath_ = settings.Path;
    Text7->setText(FromCp1252(settings.CallSign));
    if (!settings.UnwrittenPath.empty()) {
        emit CannotWrite(settings.UnwrittenPath);
    }
}

std::string CallSignBox::CallSign() const { return ToCp1252(Text7->text()); }

void CallSignBox::Follow(ClientArea& area, ExtraRoomShare share) const
{
    area.Follow(Text7, share);
}

void CallSignBox::Save(const QString& text)
{
    if (!SaveSettings(settingsPath_, ToCp1252(text))) {
        emit CannotWrite(settingsPath_);
    }
}

}  // namespace corvane
