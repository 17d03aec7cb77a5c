// SPDX-License-Identifier: GPL-3.0-or-later
// "File" / "Open Recent": which logs it lists and in which order, its limit,
// a log that has gone, and that the list outlasts the window; all in the
// scratch settings store of the test program.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>

#include "ui/common/user_settings.h"
#include "ui/window/recent_log_menu.h"
#include "ui/window/recent_logs.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// The logs the menu offers, top to bottom.
QStringList Listed(const Form1& form)
{
    // Hidden actions are skipped, so the result holds only entries a user could pick. The path is
    // read from each action's data rather than its text, because the text carries an accelerator
    // prefix such as "&1 ".
    QStringList paths;
    for (const QAction* entry : WindowProbe(form).RecentLogs()->actions()) {
        if (entry->isVisible()) {
            paths.append(entry->data().toString());
        }
    }
    return paths;
}

QAction* Entry(const Form1& form, int k)
{
    // Looks up an entry by its 0-based object-name suffix: entry 0 is the one labelled "&1".
    // findChild returns null when no such action exists, and callers that trigger the entry rely
    // on it being there.
    return WindowProbe(form).RecentLogs()->findChild<QAction*>(QString("MenuFileRecent_%1").arg(k));
}

}  // namespace

class OpenRecentTest : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh window fixture, and cleanup destroys it. The recent list therefore
    // starts empty unless a test itself builds a fixture with UserSettings::Kept.
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    void settingsStayInTheScratchFolder()
    {
        // Both checks together make sure the settings written by these tests land under the
        // scratch settings home. They never land in the real configuration folder under the user's
        // home directory.
        QVERIFY(OpenUserSettings()->fileName().startsWith(SettingsHome() + "/"));
        QVERIFY(!OpenUserSettings()->fileName().startsWith(QDir::homePath() + "/.config/"));
    }

    void sitsRightAfterOpen()
    {
        // The submenu is located through its menu action's index in the File menu, which must be
        // exactly one past the index of Open.
        const QList<QAction*> items = WindowProbe(fixture_->Window()).Menu("MnuFile")->actions();
        QCOMPARE(items.indexOf(WindowProbe(fixture_->Window()).RecentLogs()->menuAction()),
                 items.indexOf(WindowProbe(fixture_->Window()).Action("MenuFileOpen")) + 1);
    }

    void emptyBeforeTheFirstLog()
    {
        // With no log opened yet, the list is empty and the submenu itself is disabled.
        QCOMPARE(Listed(fixture_->Window()), QStringList());
        QVERIFY(!WindowProbe(fixture_->Window()).RecentLogs()->menuAction()->isEnabled());
    }

    void newestFirstEachLogOnce()
    {
        const QString a = fixture_->Write(ShortPassLog(), "a.kss");
        const QString b = fixture_->Write(ShortPassLog(), "b.kss");
        const QString c = fixture_->Write(ShortPassLog(), "c.kss");
        // Two opens and one drop give c, b, a, newest first, so a dropped log is listed just as an
        // opened one is. Reopening a then moves it to the top without a second entry.
        fixture_->Open(a);
        fixture_->Open(b);
        QVERIFY(fixture_->Drop({c}));
        QCOMPARE(Listed(fixture_->Window()), QStringList({c, b, a}));
        fixture_->Open(a);
        QCOMPARE(Listed(fixture_->Window()), QStringList({a, c, b}));
        // Entry text is "&", a 1-based number, a space, then the path: entry 0 shows "&1", and
        // entry 2 shows "&3".
        QCOMPARE(Entry(fixture_->Window(), 0)->text(), QString("&1 %1").arg(a));
        QCOMPARE(Entry(fixture_->Window(), 2)->text(), QString("&3 %1").arg(b));
        QVERIFY(WindowProbe(fixture_->Window()).RecentLogs()->menuAction()->isEnabled());
    }

    // A relative path and one through ".." name the same log as its
    // absolute path.
    void oneEntryPerLogHoweverNamed()
    {
        // Write returns the absolute path, and the two relative names opened below must both
        // collapse onto it, leaving a single entry.
        const QString a = fixture_->Write(ShortPassLog(), "a.kss");
        QDir(fixture_->Dir()).mkdir("sub");
        fixture_->Open("a.kss");
        fixture_->Open("sub/../a.kss");
        QCOMPARE(Listed(fixture_->Window()), QStringList({a}));
    }

    void keepsTheLastEight()
    {
        // Each new path is prepended, so opened mirrors the expected list newest first. After ten
        // opens, pass9 down to pass2 remain, and pass1 and pass0 have fallen off.
        QStringList opened;
        for (int k = 0; k < 10; ++k) {
            opened.prepend(fixture_->Write(ShortPassLog(), QString("pass%1.kss").arg(k)));
            fixture_->Open(opened.front());
        }
        QCOMPARE(Listed(fixture_->Window()), opened.mid(0, 8));
        // The last entry kept is numbered "&8 ".
        QCOMPARE(Entry(fixture_->Window(), 7)->text().left(3), QString("&8 "));
    }

    void choosingAnEntryOpensItAsOpenDoes()
    {
        const QString a = fixture_->Write(ShortPassLog(), "a.kss");
        fixture_->Open(a);
        // Clearing the view first means the checks below can only pass if triggering the entry
        // really loaded the log again.
        fixture_->Open(QString());  // a cancelled dialog empties the view
        Entry(fixture_->Window(), 0)->trigger();
        // Triggering returns before the run has finished. Waiting for its end lets the name,
        // slider, timestamp and CSV checks see the finished result.
        WaitForRunEnd(fixture_->Window());
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        QCOMPARE(probe.LogName()->text(), a);
        QVERIFY(form.LastRunResult().IsComplete());
        // These are the same results Open gives for ShortPassLog: two records, its timestamp, and
        // a CSV file in the fixture's folder.
        QCOMPARE(probe.SliderMaximum(), 2);
        QCOMPARE(probe.TimestampText(), QString("2008-03-28 12:34:56 UTC"));
        QVERIFY(QFile::exists(QDir(fixture_->Dir()).filePath("a.csv")));
    }

    void aLogThatIsGoneIsDroppedWithAMessage()
    {
        const QString a = fixture_->Write(ShortPassLog(), "a.kss");
        const QString b = fixture_->Write(ShortPassLog(), "b.kss");
        fixture_->Open(a);
        fixture_->Open(b);
        // Captured before a is removed, so the last check can show that the failed choice left the
        // loaded log untouched.
        const std::string logBefore = fixture_->Window().CurrentLog();
        QVERIFY(QFile::remove(a));

        // Entry 1 is a, the older log, because b was opened last.
        Entry(fixture_->Window(), 1)->trigger();
        WaitForRunEnd(fixture_->Window());
        QCOMPARE(Listed(fixture_->Window()), QStringList({b}));
        // The message ends with the vanished path, and the entry is gone from the list, which now
        // holds b alone.
        QVERIFY(WindowProbe(fixture_->Window()).StatusText().contains("no longer there"));
        QVERIFY(WindowProbe(fixture_->Window()).StatusText().endsWith(a));
        // Nothing was opened: the store still holds the last log.
        QCOMPARE(fixture_->Window().CurrentLog(), logBefore);
    }

    void aLogThatCannotBeOpenedIsNotListed()
    {
        // A path that does not exist fails to open. The address box reports it, and the path is
        // never added to the list.
        fixture_->Open(QDir(fixture_->Dir()).filePath("missing.kss"));
        QCOMPARE(WindowProbe(fixture_->Window()).AddressText(), QString("cannot open log"));
        QCOMPARE(Listed(fixture_->Window()), QStringList());
    }

    void usableOnlyWhileOpenIs()
    {
        fixture_->Open(fixture_->Write(ShortPassLog(), "a.kss"));
        // The submenu follows the Open action's enabled state in both directions, so it cannot
        // offer logs while opening is blocked.
        QAction* menu = WindowProbe(fixture_->Window()).RecentLogs()->menuAction();
        WindowProbe(fixture_->Window()).Action("MenuFileOpen")->setEnabled(false);
        QVERIFY(!menu->isEnabled());
        WindowProbe(fixture_->Window()).Action("MenuFileOpen")->setEnabled(true);
        QVERIFY(menu->isEnabled());
    }

    void outlastsTheWindow()
    {
        const QString a = fixture_->Write(ShortPassLog(), "a.kss");
        const QString b = fixture_->Write(ShortPassLog(), "b.kss");
        fixture_->Open(a);
        fixture_->Open(b);
        // The first fixture is destroyed before the second is built. Kept makes the new window
        // read the store the first one wrote instead of starting empty, so b, a come back.
        fixture_.reset();
        fixture_ = std::make_unique<WindowFixture>(UserSettings::Kept);
        QCOMPARE(Listed(fixture_->Window()), QStringList({b, a}));
    }

    // The store is a text file: empty and repeated entries and more than
    // eight are read as a clean list.
    void readsAnEditedStoreCleanly()
    {
        // Twelve stored entries: an empty one, a repeated /x/1.kss, then /x/2 to /x/10. Dropping
        // the empty entry and the repeat leaves ten distinct paths, and keeping the first
        // kCapacity of them gives /x/1 to /x/8.
        QStringList stored{"", "/x/1.kss", "/x/1.kss"};
        for (int k = 2; k <= 10; ++k) {
            stored.append(QString("/x/%1.kss").arg(k));
        }
        OpenUserSettings()->setValue("recentLogs", stored);
        const QStringList paths = RecentLogs().Paths();
        QCOMPARE(paths.size(), RecentLogs::kCapacity);
        QCOMPARE(paths.front(), QString("/x/1.kss"));
        QCOMPARE(paths.back(), QString("/x/8.kss"));
    }

    void anAmpersandInAPathIsShownAsItself()
    {
        // The "&" in the file name is doubled in the entry text, so Qt shows a literal ampersand
        // instead of treating it as an accelerator marker.
        const QString log = fixture_->Write(ShortPassLog(), "rx&tx.kss");
        fixture_->Open(log);
        QCOMPARE(Entry(fixture_->Window(), 0)->text(),
                 QString("&1 %1").arg(QString(log).replace("&", "&&")));
    }

private:
    // Created in init and reset in cleanup. outlastsTheWindow also replaces it partway through the
    // test.
    std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(OpenRecentTest)
#include "open_recent_test.moc"
