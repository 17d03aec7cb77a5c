// SPDX-License-Identifier: GPL-3.0-or-later
// The screenshot program beside the tests: it decodes a log in the real
// window and leaves a picture of it.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/common/twips.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void savesAPictureOfTheDecodedWindow()
    {
        QTemporaryDir out;
        KissLog log = ShortPassLog();
        for (int k = 0; k < 20; ++k) {
            log.Data(1, static_cast<std::uint8_t>(100 + k));
        }
        const QString path = log.WriteTo(out.path(), "pass.kss");
        const QString picture = out.filePath("window.png");
        QProcess tool;
        tool.setWorkingDirectory(out.path());
        tool.start(CORVANE_SCREENSHOT_EXE, {path, picture, "1"});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);

        const QImage image(picture);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), TwipsToPixels(11415));
        // Record 1 is the status frame with status byte 1 = 129: its "Time Out"
        // lamp (frame "Status 1" at 4320, 600; lamp at 120, 420) is green.
        // The client area starts below the menu bar, where it starts in a
        // window made here; the status bar lies below it.
        const WindowFixture same;
        const int areaTop = same.Area()->y();
        QVERIFY(areaTop > 0);
        QVERIFY(image.height() > areaTop + TwipsToPixels(7725));
        const QPoint timeOutLamp =
            TwipRect(4320 + 120, 600 + 420, 375, 135).center() + QPoint(0, areaTop);
        const QColor lamp = image.pixelColor(timeOutLamp);
        QVERIFY(lamp.green() > 200 && lamp.red() < 60);
        QVERIFY(!QFile::exists(out.filePath("pass.csv")));
        QVERIFY(!QFile::exists(out.filePath("corvane.ini")));
    }

    void refusesMissingArguments()
    {
        QProcess tool;
        tool.start(CORVANE_SCREENSHOT_EXE, {});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 2);
    }
};

QTEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"
