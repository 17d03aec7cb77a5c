/*
 * Builds a small fixed-size top-level window that shows the product name, credit text, maker call
 * sign, a framed version line, homepage and e-mail labels, and a picture. Each child is named and
 * placed through PlaceAt with left, top, width and height in the same units TwipSize takes.
 * AddLabel creates most of the labels. The window deletes itself when closed and, when given a
 * main window, opens centred over it.
 */
#include "ui/info_window.h"

#include <QGroupBox>
#include <QLabel>

#include "output/product_info.h"
#include "ui/satellite_picture.h"
#include "ui/twips.h"
#include "ui/window_style.h"

namespace corvane {
namespace {

constexpr int kWindowWidth = 4995;
constexpr int kWindowHeight = 2790;
constexpr const char* kHomepage = "https://corvane.example.org";
constexpr const char* kMailAddress = "qx7zb@corvane.example.org";

// Styles a label to look like a link: underlined, in the link colour and selectable by mouse.
// Nothing here reacts to a click.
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

// Joins the version and release date texts with four spaces before the bracketed date.
QString VersionLine() { return QString("Version %1    (%2)").arg(kVersionText, kReleaseDateText); }

InfoWindow::InfoWindow(const QWidget* mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("Info");
    setWindowTitle("Info");
    // Once the window is closed it is freed, so no caller may keep using its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(SansFont(kSmallPointSize));
    setFixedSize(TwipSize(kWindowWidth, kWindowHeight));

    QLabel* name = AddLabel("Label1", kProductName, 120, 120, 4935, 375);
    name->setFont(SansFont(kTitlePointSize, true));
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, QColor::fromRgb(kProductNameColour));
    name->setPalette(namePalette);
    AddLabel("Label3", kCreditText, 120, 600, 2775 + 480, 255);
    AddLabel("Label8", kMakerCallSign, 120, 960, 735, 255)
        ->setFont(SansFont(kSmallPointSize, true));

    auto* frame = new QGroupBox(this);
    frame->setObjectName("Frame1");
    PlaceAt(frame, 120, 1320, 2775, 615);
    // These coordinates are relative to the group box, because the label is parented to frame.
    Label2 = AddLabel("Label2", VersionLine(), 120, 240, 2415, 255, frame);
    Label2->setAlignment(Qt::AlignCenter);

    AddLabel("Label6", "Homepage:", 120, 2040, 960, 255);
    MakeLink(AddLabel("Label4", kHomepage, 1080, 2040, 2400, 255));
    AddLabel("Label7", "e-mail:", 120, 2400, 960, 255);
    MakeLink(AddLabel("Label5", kMailAddress, 1080, 2400, 2400, 255));

    auto* picture = new SatellitePicture(this);
    picture->setObjectName("Image1");
    PlaceAt(picture, 3600, 480, 1260, 2250);

    // Moving by the main window's frame centre minus this window's local centre makes the two
    // centres meet. With no main window, the position is left to the window system.
    if (mainWindow != nullptr) {
        move(mainWindow->frameGeometry().center() - rect().center());
    }
}

// The label goes to this window unless another parent is given, and its lifetime follows that
// parent.
QLabel* InfoWindow::AddLabel(const char* name, const QString& text, int left, int top, int width,
                             int height, QWidget* parent)
{
    auto* label = new QLabel(text, parent != nullptr ? parent : this);
    label->setObjectName(name);
    PlaceAt(label, left, top, width, height);
    return label;
}

}  // namespace corvane
