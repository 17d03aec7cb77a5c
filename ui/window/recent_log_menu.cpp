// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/recent_log_menu.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {
namespace {

// Long paths are shortened in the middle to about this many characters;
// the tool tip holds the whole path.
constexpr int kEntryWidthInCharacters = 70;

QString EntryText(int number, const QString& path, const QFontMetrics& metrics)
{
    const QString shown = metrics.elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle,
                                             metrics.averageCharWidth() * kEntryWidthInCharacters);
    // A "&" in a path is shown as itself, not as a shortcut marker.
    return QString("&%1 %2").arg(number).arg(QString(shown).replace('&', "&&"));
}

}  // namespace

RecentLogMenu::RecentLogMenu(QWidget* parent) : QMenu("Open &Recent", parent)
{
    setObjectName("MenuFileRecent");
    for (int k = 0; k < RecentLogs::kCapacity; ++k) {
        QAction* entry = addAction(QString());
        entry->setObjectName(QString("MenuFileRecent_%1").arg(k));
        connect(entry, &QAction::triggered, this, [this, k] { Choose(k); });
        entries_[static_cast<std::size_t>(k)] = entry;
    }
    // Another Corvane window may have changed the list since.
    connect(this, &QMenu::aboutToShow, this, &RecentLogMenu::Refresh);
    Refresh();
}

void RecentLogMenu::Add(const QString& path)
{
    logs_.Add(path);
    Refresh();
}

void RecentLogMenu::SetOpenAllowed(bool allowed)
{
    openAllowed_ = allowed;
    Refresh();
}

void RecentLogMenu::Choose(int entry)
{
    const QString path = entries_[static_cast<std::size_t>(entry)]->data().toString();
    if (path.isEmpty() || !openAllowed_) {
        return;
    }
    if (!QFileInfo::exists(path)) {
        logs_.Remove(path);
        Refresh();
        emit LogMissing(QString("no longer there, dropped from Open Recent: %1")
                            .arg(QDir::toNativeSeparators(path)));
        return;
    }
    emit LogChosen(path);
}

void RecentLogMenu::Refresh()
{
    const QStringList paths = logs_.Paths();
    for (int k = 0; k < RecentLogs::kCapacity; ++k) {
        QAction* entry = entries_[static_cast<std::size_t>(k)];
        const bool listed = k < paths.size();
        entry->setVisible(listed);
        entry->setData(listed ? paths[k] : QString());
        entry->setText(listed ? EntryText(k + 1, paths[k], fontMetrics()) : QString());
        entry->setToolTip(listed ? QDir::toNativeSeparators(paths[k]) : QString());
    }
    menuAction()->setEnabled(openAllowed_ && !paths.isEmpty());
}

}  // namespace corvane
