// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/info_window.h"

#include <QGroupBox>
#include <QLabel>
#include <algorithm>

#include "output/product_info.h"
#include "ui/common/close_on_escape.h"
#include "ui/common/twips.h"
#include "ui/common/window_style.h"
#include "ui/dialogs/satellite_picture.h"

namespace corvane {
namespace {

// The smallest size; the window grows when its texts need more room.
constexpr int kWindowWidth = 4995;
constexpr int kWindowHeight = 2790;
// Room kept between a caption and its link, and between the texts and the
// picture, in twips.
constexpr int kGapTwips = 120;
// Room right of the picture and below the lowest line, in twips.
constexpr int kRightMarginTwips = 135;
constexpr int kBottomMarginTwips = 135;
constexpr const char* kHomepage = "https://corvane.example.org";
constexpr const char* kMailAddress = "qx7zb@corvane.example.org";

void MakeLink(QLabel* label)
{
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(kLinkColour));
    label->setPalette(palette);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

}  // namespace

QString VersionLine() { return QString("Version %1    (%2)").arg(kVersionText, kReleaseDateText); }

InfoWindow::InfoWindow(const QWidget* mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("Info");
    setWindowTitle("Info");
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(SansFont(kSmallPointSize));
    setFixedSize(TwipSize(kWindowWidth, kWindowHeight));

    QLabel* name = AddLabel("Label1", kProductName, 120, 120, 4935, 375);
    name->setFont(SansFont(kTitlePointSize, true));
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, QColor::fromRgb(kProductNameColour));
    name->setPalette(namePalette);
    QLabel* credit = AddLabel("Label3", kCreditText, 120, 600, 2775, 255);
    AddLabel("Label8", kMakerCallSign, 120, 960, 735, 255)
        ->setFont(SansFont(kSmallPointSize, true));

    auto* frame = new QGroupBox(this);
    frame->setObjectName("Frame1");
    PlaceAt(frame, 120, 1320, 2775, 615);
    Label2 = AddLabel("Label2", VersionLine(), 120, 240, 2415, 255, frame);
    Label2->setAlignment(Qt::AlignCenter);

    QLabel* homepage = AddLabel("Label6", "Homepage:", 120, 2040, 960, 255);
    QLabel* mail = AddLabel("Label7", "e-mail:", 120, 2400, 960, 255);
    // A link starts where the wider of the two captions leaves room for it.
    const int linkLeft = std::max(
        TwipsToPixels(1080), std::max(homepage->geometry().right(), mail->geometry().right()) + 1 +
                                 TwipsToPixels(kGapTwips));
    QLabel* homepageLink = AddLabel("Label4", kHomepage, 1080, 2040, 2400, 255);
    QLabel* mailLink = AddLabel("Label5", kMailAddress, 1080, 2400, 2400, 255);
    QLabel* licence = AddLabel("Licence", kLicenceText, 120, 2760, 3360, 255);
    for (QLabel* link : {homepageLink, mailLink}) {
        MakeLink(link);
        link->move(linkLeft, link->y());
        FitToText(link);
    }

    // The picture stands right of the texts beside it.
    int textRight = frame->geometry().right();
    for (const QLabel* label : {credit, homepageLink, mailLink, licence}) {
        textRight = std::max(textRight, label->geometry().right());
    }
    auto* picture = new SatellitePicture(this);
    picture->setObjectName("Image1");
    PlaceAt(picture, 3600, 480, 1260, 2250);
    picture->move(std::max(picture->x(), textRight + 1 + TwipsToPixels(kGapTwips)), picture->y());
    setFixedSize(
        std::max(width(), picture->geometry().right() + 1 + TwipsToPixels(kRightMarginTwips)),
        std::max(height(), licence->geometry().bottom() + 1 + TwipsToPixels(kBottomMarginTwips)));
    CloseOnEscape(this);

    if (mainWindow != nullptr) {
        move(mainWindow->frameGeometry().center() - rect().center());
    }
}

QLabel* InfoWindow::AddLabel(const char* name, const QString& text, int left, int top, int width,
                             int height, QWidget* parent)
{
    auto* label = new QLabel(text, parent != nullptr ? parent : this);
    label->setObjectName(name);
    PlaceAt(label, left, top, width, height);
    FitToText(label);
    return label;
}

// A label is at least as wide as its place and as wide as its text.
void InfoWindow::FitToText(QLabel* label)
{
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

}  // namespace corvane
