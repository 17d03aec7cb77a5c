// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/call_sign_box.h"

#include <QLabel>
#include <QLineEdit>

#include "output/settings_file.h"
#include "ui/common/cp1252_text.h"
#include "ui/common/window_controls.h"
#include "ui/common/window_style.h"

namespace corvane {

namespace {

// The caption and the box share the place the box once had alone, at the
// left of the bottom row; the box reaches close to the log's name so the
// placeholder shows whole.
constexpr int kRowTop = 7320;
constexpr int kRowHeight = 285;
constexpr int kCaptionLeft = 120;
constexpr int kCaptionWidth = 795;
constexpr int kBoxLeft = kCaptionLeft + kCaptionWidth;
constexpr int kBoxWidth = 1305;
constexpr const char* kPlaceholder = "your call sign";

// A call sign stands out in bold; the placeholder, a hint, is set in the
// regular face.
void ShowInItsFace(QLineEdit* box)
{
    QFont font = box->font();
    font.setBold(!box->text().isEmpty());
    box->setFont(font);
}

}  // namespace

CallSignBox::CallSignBox(QWidget* area, QObject* parent) : QObject(parent)
{
    caption_ = MakeControl<QLabel>(area, "CallSignCaption", kCaptionLeft, kRowTop, kCaptionWidth,
                                   kRowHeight);
    caption_->setText("Call sign");
    Text7 = MakeBox(area, "Text7", kBoxLeft, kRowTop, kBoxWidth, kRowHeight, false);
    SetBoxColours(Text7, ButtonFace(area), area->palette().color(QPalette::Text));
    Text7->setFont(SansFont(kSmallPointSize, true));
    Text7->setPlaceholderText(kPlaceholder);
    caption_->setBuddy(Text7);
    ShowInItsFace(Text7);
    connect(Text7, &QLineEdit::textChanged, this, [this] { ShowInItsFace(Text7); });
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

bool CallSignBox::IsEmpty() const { return Text7->text().isEmpty(); }

std::string CallSignBox::CallSign() const { return ToCp1252(Text7->text()); }

void CallSignBox::Follow(ClientArea& area, ExtraRoomShare share) const
{
    area.Follow(caption_, share);
    area.Follow(Text7, share);
}

void CallSignBox::Save(const QString& text)
{
    if (!SaveSettings(settingsPath_, ToCp1252(text))) {
        emit CannotWrite(settingsPath_);
    }
}

}  // namespace corvane
