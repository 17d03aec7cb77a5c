// Every text a box or label can hold shows whole in it, in the fonts the
// window really gets (DejaVu where nothing closer is installed): the record
// position, the address-box texts, the timestamps of every form, the hex
// lines, and the About and Statistics windows. A long "cannot write" keeps
// its words and loses the middle of its path.
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include "ui/elided_line_edit.h"
#include "ui/info_window.h"
#include "ui/statistics_window.h"
#include "ui/twips.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// A line edit scrolls its text to keep the cursor in view; a text that fits
// never scrolls, so its cursor moves by the text's whole advance from the
// first to the last position. A text wider than the box scrolls and moves
// the cursor less.
int CursorX(const QLineEdit* box)
{
    return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}

bool ShowsWhole(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setCursorPosition(0);
    box->grab();
    const int start = CursorX(box);
    box->setCursorPosition(static_cast<int>(text.size()));
    box->grab();
    const int end = CursorX(box);
    box->setCursorPosition(0);
    return end - start == box->fontMetrics().horizontalAdvance(text);
}

// The part of a label's text right of its own left edge, in its parent.
int TextRight(const QLabel* label)
{
    return label->x() + label->contentsRect().left() +
           label->fontMetrics().horizontalAdvance(label->text());
}

}  // namespace

class TextFitTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    void aTooWideTextIsCaught()
    {
        QLineEdit narrow(&fixture_->Window());
        narrow.setGeometry(TwipRect(0, 0, 855, 285));
        narrow.show();
        QVERIFY(!ShowsWhole(&narrow, "#32767 / 32767"));
        QVERIFY(ShowsWhole(&narrow, "#1 / 2"));
    }

    void everyTextFitsItsBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("position, largest") << "Text2"
                                           << "#32767 / 32767";
        QTest::newRow("position, 12345") << "Text2"
                                         << "#12345 / 32767";
        QTest::newRow("position, 192") << "Text2"
                                       << "#192 / 192";
        QTest::newRow("status address") << "Text3_3"
                                        << "PACSAT -> MBLCTL";
        QTest::newRow("no kiss file") << "Text3_3"
                                      << "no kiss file";
        QTest::newRow("cannot open log") << "Text3_3"
                                         << "cannot open log";
        QTest::newRow("cannot read log") << "Text3_3"
                                         << "cannot read log";
        QTest::newRow("log truncated") << "Text3_3"
                                       << "log truncated";
        QTest::newRow("logger timestamp") << "Text3_0"
                                          << "2008-03-28 12:34:56 UTC";
        QTest::newRow("binary timestamp, milliseconds") << "Text3_0"
                                                        << "2018-12-11 17:05:31.370 UTC";
        QTest::newRow("logger timestamp with a tail, cut to 28") << "Text3_0"
                                                                 << "2019-01-31 04:55:58.730 UTC;";
        QTest::newRow("no timestamp") << "Text3_0"
                                      << "no timestamp";
        QTest::newRow("status hex line") << "Text6"
                                         << "FF FF FF FF      [status frame]";
        QTest::newRow("data hex line") << "Text6"
                                       << "06 FF              [data frame channel #6]";
        QTest::newRow("largest EDAC") << "Text5"
                                      << "65535";
    }

    void everyTextFitsItsBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        auto* control = fixture_->Window().findChild<QLineEdit*>(box);
        QVERIFY(control != nullptr);
        QVERIFY2(ShowsWhole(control, text), qPrintable(text));
    }

    void longCannotWriteKeepsItsWordsAndShowsThePathElided()
    {
        Form1& form = fixture_->Window();
        auto* address = form.findChild<ElidedLineEdit*>("Text3_3");
        QVERIFY(address != nullptr);
        const QString path = fixture_->Dir() + "/" + QString(120, 'd') + "/pass.info";
        form.SetAddressText(QFile::encodeName("cannot write " + path).toStdString());
        QCOMPARE(address->text(), "cannot write " + path);
        QCOMPARE(address->toolTip(), "cannot write " + path);
        const QString shown = address->DisplayedText();
        QVERIFY2(shown.startsWith("cannot write /"), qPrintable(shown));
        QVERIFY2(shown.endsWith("info"), qPrintable(shown));
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(address->fontMetrics().horizontalAdvance(shown) <= address->TextRoom());
        QVERIFY(ShowsWhole(address, shown));
    }

    void aboutTextsShowWholeAndApart()
    {
        fixture_->Window().MnuAbout->trigger();
        InfoWindow* info = fixture_->Window().Info();
        QVERIFY(info->width() >= TwipsToPixels(4995));
        QVERIFY(info->height() >= TwipsToPixels(2790));
        const QWidget* picture = info->findChild<QWidget*>("Image1");
        for (const char* name : {"Label3", "Label4", "Label5", "Label6", "Label7", "Label8"}) {
            const auto* label = info->findChild<QLabel*>(name);
            QVERIFY2(label->contentsRect().width() >=
                         label->fontMetrics().horizontalAdvance(label->text()),
                     name);
            QVERIFY2(TextRight(label) < picture->x(), name);
            QVERIFY2(label->geometry().bottom() < info->height(), name);
        }
        QVERIFY(picture->geometry().right() < info->width());
        const auto* versionFrame = info->findChild<QWidget*>("Frame1");
        QVERIFY(info->Label2->contentsRect().width() >=
                info->Label2->fontMetrics().horizontalAdvance(info->Label2->text()));
        QVERIFY(versionFrame->geometry().right() < picture->x());
        // "Homepage:" and "e-mail:" end before their links begin.
        QVERIFY(TextRight(info->findChild<QLabel*>("Label6")) <
                info->findChild<QLabel*>("Label4")->x());
        QVERIFY(TextRight(info->findChild<QLabel*>("Label7")) <
                info->findChild<QLabel*>("Label5")->x());
    }

    void statisticsShowEveryLineWithoutScrolling()
    {
        TelemetryStore store;
        store.RecordCount = kTableCapacity;
        store.StatusFrameCount = kTableCapacity;
        store.TimeFrameCount = kTableCapacity;
        store.SampleCount.fill(static_cast<std::int16_t>(kTableCapacity));
        StatisticsWindow statistics(store);
        statistics.show();
        QVERIFY(statistics.width() >= TwipsToPixels(4680));
        QVERIFY(statistics.height() >= TwipsToPixels(3195));
        QTextEdit* box = statistics.RichTextBox1;
        QCOMPARE(box->verticalScrollBar()->maximum(), 0);
        QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
        QVERIFY(box->toPlainText().endsWith(QString("Time Frames :%1").arg(kTableCapacity)));
        const QTextBlock last = box->document()->lastBlock();
        QCOMPARE(last.layout()->lineCount(), 1);
    }

private:
    std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
