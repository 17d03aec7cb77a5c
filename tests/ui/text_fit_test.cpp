// SPDX-License-Identifier: GPL-3.0-or-later
// Every text a box or label can hold shows whole in it, in the fonts the
// window really gets (DejaVu where nothing closer is installed): the record
// position, the address-box texts, the timestamps of every form, the hex
// lines, and the About and Statistics windows. A long "cannot write" keeps
// its words and loses the middle of its path.
#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

#include "ui/common/elided_line_edit.h"
#include "ui/common/twips.h"
#include "ui/dialogs/info_window.h"
#include "ui/dialogs/statistics_window.h"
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

// The line is one of the report's lines, unwrapped, and in view without
// scrolling.
bool ShowsLineWhole(QTextEdit* box, const QString& line)
{
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text() != line) {
            continue;
        }
        const QRectF place = box->document()->documentLayout()->blockBoundingRect(block);
        return block.layout()->lineCount() == 1 && place.bottom() <= box->viewport()->height() &&
               place.left() + block.layout()->lineAt(0).naturalTextWidth() <=
                   box->viewport()->width();
    }
    return false;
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

    // One row per box and text it can hold: the main window's boxes with
    // their longest texts, and the texts of the About and Statistics windows.
    void everyTextFitsItsBox_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, const char* window, const char* box,
                            const QString& text) { QTest::newRow(name) << window << box << text; };
        row("position, largest", "Form1", "Text2", "#32767 / 32767");
        row("position, 12345", "Form1", "Text2", "#12345 / 32767");
        row("position, 192", "Form1", "Text2", "#192 / 192");
        row("status address", "Form1", "Text3_3", "PACSAT -> MBLCTL");
        row("no kiss file", "Form1", "Text3_3", "no kiss file");
        row("cannot open log", "Form1", "Text3_3", "cannot open log");
        row("cannot read log", "Form1", "Text3_3", "cannot read log");
        row("log truncated", "Form1", "Text3_3", "log truncated");
        row("logger timestamp", "Form1", "Text3_0", "2008-03-28 12:34:56 UTC");
        row("binary timestamp, milliseconds", "Form1", "Text3_0", "2018-12-11 17:05:31.370 UTC");
        row("logger timestamp with a tail, cut to 28", "Form1", "Text3_0",
            "2019-01-31 04:55:58.730 UTC;");
        row("no timestamp", "Form1", "Text3_0", "no timestamp");
        row("status hex line", "Form1", "Text6", "FF FF FF FF      [status frame]");
        row("data hex line", "Form1", "Text6", "06 FF              [data frame channel #6]");
        row("largest EDAC", "Form1", "Text5", "65535");
        row("call sign with an SSID", "Form1", "Text7", "QX7ZB-15");
        row("product", "Info", "Label1", "Corvane");
        row("credit", "Info", "Label3", "PACSAT MBL telemetry decoder by QX7ZB");
        row("call sign", "Info", "Label8", "QX7ZB");
        row("version", "Info", "Label2", "Version 1.3    (Mar 28, 2008)");
        row("homepage caption", "Info", "Label6", "Homepage:");
        row("homepage", "Info", "Label4", "https://corvane.example.org");
        row("mail caption", "Info", "Label7", "e-mail:");
        row("mail", "Info", "Label5", "qx7zb@corvane.example.org");
        const QString most = QString::number(kTableCapacity);
        row("statistics title", "Statistics", "RichTextBox1", "Statistics");
        row("records", "Statistics", "RichTextBox1", most + " Telemetry Frames decoded");
        row("status frames", "Statistics", "RichTextBox1", "Status Frames:" + most);
        row("channel 0", "Statistics", "RichTextBox1", "Data Ch #0 :" + most);
        row("channel 6", "Statistics", "RichTextBox1", "Data Ch #6 :" + most);
        row("time frames, the last line", "Statistics", "RichTextBox1", "Time Frames :" + most);
    }

    void everyTextFitsItsBox()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, text);
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        if (window == "Form1") {
            auto* control = form.findChild<QLineEdit*>(box);
            QVERIFY(control != nullptr);
            QVERIFY2(ShowsWhole(control, text), qPrintable(text));
        } else if (window == "Info") {
            probe.Action("MnuAbout")->trigger();
            const auto* label = form.Info()->findChild<QLabel*>(box);
            QCOMPARE(label->text(), text);
            QVERIFY(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(text));
        } else {
            TelemetryStore& store = fixture_->Store();
            store.RecordCount = store.StatusFrameCount = store.TimeFrameCount = kTableCapacity;
            store.SampleCount.fill(static_cast<std::int16_t>(kTableCapacity));
            probe.Action("MnuStatistics")->trigger();
            QVERIFY(ShowsLineWhole(form.Statistics()->RichTextBox1, text));
        }
    }

    // The empty call-sign box shows its placeholder whole, in the face it
    // has while empty; a call sign is bold.
    void theCallSignPlaceholderShowsWhole()
    {
        Form1& form = fixture_->Window();
        auto* box = form.findChild<QLineEdit*>("Text7");
        box->clear();
        QVERIFY(!box->font().bold());
        QLineEdit same(box->parentWidget());
        same.setGeometry(box->geometry());
        same.setFont(box->font());
        same.show();
        QVERIFY(ShowsWhole(&same, box->placeholderText()));
        box->setText("QX7ZB");
        QVERIFY(box->font().bold());
        const auto* caption = form.findChild<QLabel*>("CallSignCaption");
        QVERIFY(TextRight(caption) <= box->x());
    }

    void longCannotWriteKeepsItsWordsAndShowsThePathElided()
    {
        Form1& form = fixture_->Window();
        auto* address = form.findChild<ElidedLineEdit*>("Text3_3");
        QVERIFY(address != nullptr);
        const QString path = fixture_->Dir() + "/" + QString(120, 'd') + "/pass.info";
        form.ShowCannotWrite(QFile::encodeName(path).toStdString());
        QCOMPARE(address->text(), "cannot write " + path);
        QCOMPARE(address->toolTip(), "cannot write " + path);
        const QString shown = address->DisplayedText();
        QVERIFY2(shown.startsWith("cannot write /"), qPrintable(shown));
        QVERIFY2(shown.endsWith("info"), qPrintable(shown));
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(address->fontMetrics().horizontalAdvance(shown) <= address->TextRoom());
        QVERIFY(ShowsWhole(address, shown));
        form.ShowCannotWrite(QFile::encodeName(path).toStdString());
        // A wider window shows more of the path.
        form.resize(form.size() + QSize(300, 0));
        const QString wider = address->DisplayedText();
        QVERIFY(wider.size() > shown.size());
        QVERIFY(address->fontMetrics().horizontalAdvance(wider) <= address->TextRoom());
        QVERIFY(ShowsWhole(address, wider));
    }

    void aboutTextsStandApartWithinTheWindow()
    {
        WindowProbe(fixture_->Window()).Action("MnuAbout")->trigger();
        InfoWindow* info = fixture_->Window().Info();
        QVERIFY(info->width() >= TwipsToPixels(4995));
        QVERIFY(info->height() >= TwipsToPixels(2790));
        const QWidget* picture = info->findChild<QWidget*>("Image1");
        for (const char* name : {"Label3", "Label4", "Label5", "Label6", "Label7", "Label8"}) {
            const auto* label = info->findChild<QLabel*>(name);
            QVERIFY2(TextRight(label) < picture->x(), name);
            QVERIFY2(label->geometry().bottom() < info->height(), name);
        }
        QVERIFY(picture->geometry().right() < info->width());
        const auto* versionFrame = info->findChild<QWidget*>("Frame1");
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
