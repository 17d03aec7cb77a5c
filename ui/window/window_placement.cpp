// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/window_placement.h"

#include <QEvent>
#include <QWidget>

#include "ui/common/user_settings.h"

namespace corvane {
namespace {

QString GeometryKey(const QWidget* window)
{
    return QString("windows/%1/geometry").arg(window->objectName());
}

// Saves on every hide: "Exit" hides the window without closing it, and a
// close hides it too.
class PlacementKeeper : public QObject {
public:
    explicit PlacementKeeper(QWidget* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Hide) {
            OpenUserSettings()->setValue(GeometryKey(window_), window_->saveGeometry());
        }
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

void KeepWindowPlacement(QWidget* window)
{
    // Qt moves a restored window back onto a screen when the one it was on
    // is gone.
    const QByteArray saved = OpenUserSettings()->value(GeometryKey(window)).toByteArray();
    if (!saved.isEmpty()) {
        window->restoreGeometry(saved);
    }
    window->installEventFilter(new PlacementKeeper(window));
}

}  // namespace corvane
