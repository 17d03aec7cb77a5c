// SPDX-License-Identifier: GPL-3.0-or-later
// The frame inspector in the window: a row per frame of the last run with
// the decoder's verdict, the counts line, filters and sorting, the dump of
// the selected frame with its fields, escapes and stale positions marked,
// selection linked with the record slider both ways, and the capture export.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include "decode/ax25_header.h"
#include "decode/frame_index.h"
#include "model/cp1252.h"
#include "runs/frame_texts.h"
#include "tests/support/frame_verdicts.h"
#include "ui/inspector/frame_dump_view.h"
#include "ui/inspector/frame_inspector.h"
#include "ui/inspector/frame_inspector_window.h"
#include "ui/inspector/frame_table_model.h"
#include "ui_test_support.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Reads the display text of one cell, addressing the column through the FrameColumn enum so
// callers never hard-code column numbers.
QString Cell(QAbstractItemModel* model, int row, FrameColumn column)
{
    return model->index(row, static_cast<int>(column)).data().toString();
}

// Loads a whole file through ReadFile and copies its bytes into the byte vector that the decoding
// helpers take.
testing::Bytes FileBytes(const QString& path)
{
    const QByteArray bytes = ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

// A status frame cut after the EDAC count: positions 20 and 21 are read
// beyond its content.
std::string ShortStatusFrame()
{
    KissLog full;
    // Builds one whole status frame on the wire. Its EDAC count 0x0304 holds no FEND or FESC byte,
    // so the first 20 wire bytes are the opening FEND plus 19 unescaped content bytes.
    full.Status(0x0304, 0x11, 0x22);
    const std::string& bytes = full.Bytes();
    // Index 0 is the opening FEND, so keeping 20 bytes keeps content positions 1 to 19: command,
    // two 7-byte addresses, control, PID and the two EDAC bytes (1+7+7+1+1+2 = 19).
    std::string frame = bytes.substr(0, 20);
    // A closing FEND ends the frame early, so a decoder sees a 19-byte status frame.
    frame += '\xC0';
    return frame;
}

// Takes a 1-based position, the numbering the dump's text uses, so position 1 is the command byte
// at Bytes()[0].
const DumpByte& At(const FrameDumpView* dump, int position)
{
    return dump->Bytes()[static_cast<std::size_t>(position - 1)];
}

// Every cell of the inspector's table, row by row.
QStringList AllCells(QAbstractItemModel* model)
{
    // Cells go in row-major order, so two snapshots compare equal only if they have the same rows,
    // in the same order, with the same text.
    QStringList cells;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < kFrameColumnCount; ++column) {
            cells << model->index(row, column).data().toString();
        }
    }
    return cells;
}

// Wraps content in KISS framing and turns it into the std::string that KissLog::Raw appends as it
// stands.
std::string Framed(const testing::Bytes& content)
{
    const testing::Bytes frame = testing::KissFrame(content);
    return {frame.begin(), frame.end()};
}

// Frames whose calls come in several shapes: SSIDs, a call byte escaped on
// the wire, an escape that leaves a call position unwritten (and is still
// pending when the next frame opens), and frames without a header.
KissLog CallsLog()
{
    // ShortPassLog supplies rows 0 to 2, so the frames added here take rows 3 to 9. The escaped
    // call lands on row 5 and the lone escape on row 7, and the call-filter test checks both rows.
    KissLog log = ShortPassLog();
    // Gives both calls an SSID, so the table shows them as QST-1 and PFS3-11.
    testing::StatusFields ssids;
    ssids.destination = "QST";
    ssids.destinationSsid = 1;
    ssids.source = "PFS3";
    ssids.sourceSsid = 11;
    testing::StatusFields escapedCall;
    escapedCall.destination = "`ABC";  // '`' shifted is FEND
    // Written byte by byte instead of through KissFrame, so the escape stays on the wire exactly
    // as listed. The table shows this frame's destination as QS.T.
    const testing::Bytes lonelyEscape =
        testing::Concat({{0xC0, 0x00, 0xA2, 0xA6, 0xDB, 0xA8, 0x40, 0x40, 0x60},
                         testing::Address("PACSAT", 0, true),
                         {0x03, 0xF0, 0x01, 0x02, 0x03, 0xC0}});
    // Carries the same source and SSID as the first frame here, so the filter text "-11" finds
    // exactly these two frames.
    testing::StatusFields afterEscape;
    afterEscape.source = "PFS3";
    afterEscape.sourceSsid = 11;
    log.Raw(Framed(testing::StatusContent(ssids)))
        .Data(5, 6)
        .Raw(Framed(testing::StatusContent(escapedCall)))
        .Timestamp("Time 2008-03-28 12:40:00 UTC")
        .Raw(std::string(lonelyEscape.begin(), lonelyEscape.end()))
        .Raw(Framed(testing::StatusContent(afterEscape)))
        .Data(1, 2);
    return log;
}

// Frames before the first timestamp, a time earlier than the one before
// it, a time met again, and an undated timestamp frame after which frames
// have no time.
KissLog TimesGoingBackLog()
{
    // Frames 0 and 1 come before any timestamp. Frame 2 sets 12:40:00, frame 5 goes back to
    // 12:34:56, frame 7 meets 12:40:00 again, and frame 9 is the undated text frame. After it,
    // frames 10 and 11 have no time.
    KissLog log;
    log.Data(1, 2)
        .Status(1, 2, 3)
        .Timestamp("Time 2008-03-28 12:40:00 UTC")
        .Data(1, 3)
        .Status(4, 5, 6)
        .Timestamp("Time 2008-03-28 12:34:56 UTC")
        .Data(2, 4)
        .Timestamp("Time 2008-03-28 12:40:00 UTC")
        .Status(7, 8, 9)
        .Raw(Framed(testing::BytesOf("\x09"
                                     "12:00:00 UTC")))
        .Data(3, 5)
        .Status(1, 1, 1);
    return log;
}

// Every frame's cell in `column`, by frame number.
QStringList ColumnCells(QAbstractItemModel* model, FrameColumn column)
{
    // Rows come in the model's current order. Callers read them before any filter or sort, so that
    // cells[frame] is the cell of that frame number.
    QStringList cells;
    for (int row = 0; row < model->rowCount(); ++row) {
        cells << Cell(model, row, column);
    }
    return cells;
}

// The Frame column counts from 1, so subtracting 1 gives the 0-based frame numbers the tests
// compare, in the order the rows are shown.
QList<int> ShownFrames(QAbstractItemModel* model)
{
    QList<int> frames;
    for (int row = 0; row < model->rowCount(); ++row) {
        frames << Cell(model, row, FrameColumn::Frame).toInt() - 1;
    }
    return frames;
}

// Walks a pcap file record by record: a 24-byte file header, then records that each have a 16-byte
// header with the captured length at offset 8, followed by that many bytes of data.
int PcapPacketCount(const QByteArray& file)
{
    constexpr int kFileHeader = 24;
    constexpr int kPacketHeader = 16;
    constexpr int kLengthAt = 8;
    int count = 0;
    // Stops once fewer than 16 bytes remain, so a trailing part shorter than a record header is
    // not counted.
    for (qsizetype at = kFileHeader; at + kPacketHeader <= file.size(); ++count) {
        std::uint32_t length = 0;
        // The length is copied out with memcpy, which reads an unaligned offset without casting,
        // and it is read in host byte order.
        std::memcpy(&length, file.constData() + at + kLengthAt, sizeof length);
        at += kPacketHeader + length;
    }
    return count;
}

}  // namespace

class FrameInspectorTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every test function and every data row, so each one
    // starts with a new window and folder.
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    // Export must sit directly above Exit in the File menu, and Frames directly below Statistics
    // in the Info menu.
    void menuItemsStandInTheirPlaces()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        const auto fileItems = probe.Menu("MnuFile")->actions();
        QCOMPARE(fileItems.indexOf(form.Inspector()->ExportAction()) + 1,
                 fileItems.indexOf(probe.Action("MenuFileExit")));
        const auto infoItems = probe.Menu("MnuInfo")->actions();
        QCOMPARE(infoItems.indexOf(form.Inspector()->FramesAction()),
                 infoItems.indexOf(probe.Action("MnuStatistics")) + 1);
        QCOMPARE(form.Inspector()->FramesAction()->text(), QString("&Frames"));
        QCOMPARE(form.Inspector()->ExportAction()->text(), QString("&Export Frames..."));
    }

    // The worked example and the real logs come from paths fixed at build time. The real logs may
    // be absent, and the test then skips that row.
    void rowsAndCountsAreTheDecodersVerdicts_data()
    {
        QTest::addColumn<QString>("log");
        QTest::newRow("worked example") << QString(CORVANE_EXAMPLE_LOG);
        QTest::newRow("real log") << QString(CORVANE_REAL_LOGS
                                             "/csim-2019-01-31-timestamped-noisy.kss");
        QTest::newRow("real log with a cut-off end")
            << QString(CORVANE_REAL_LOGS "/fs3-pacsat-2018-06-12-cut-off-end.kss");
    }

    // Decodes the same bytes independently with a separate store and decoder. It compares every
    // row, and the counts line, with what that reference decode produced.
    void rowsAndCountsAreTheDecodersVerdicts()
    {
        QFETCH(QString, log);
        if (!QFile::exists(log)) {
            QSKIP("log not present");
        }
        // The window opens a copy inside the fixture's folder, and the reference decode reads that
        // same copy's bytes.
        const QString copy = fixture_->Dir() + "/pass.kss";
        QVERIFY(QFile::copy(log, copy));
        const testing::Bytes bytes = FileBytes(copy);
        TelemetryStore reference;
        TelemetryDecoder decoder(reference);
        const auto seen = testing::DecodeVerdicts(decoder, bytes);
        // Built from the reference verdicts alone, so the expected counts text does not depend on
        // the index the window keeps.
        FrameIndex counted;
        for (const auto& s : seen) {
            counted.Append(s.Verdict);
        }

        Form1& form = fixture_->Window();
        fixture_->Open(copy);
        form.Inspector()->FramesAction()->trigger();
        auto* window = form.findChild<FrameInspectorWindow*>("FrameInspector");
        QVERIFY(window != nullptr);
        auto* table = window->findChild<QTableView*>("FrameTable");
        QAbstractItemModel* model = table->model();
        QCOMPARE(model->rowCount(), static_cast<int>(seen.size()));
        QCOMPARE(window->findChild<QLabel*>("FrameCounts")->text(), FrameCountsText(counted));
        for (int row = 0; row < model->rowCount(); ++row) {
            const auto& s = seen[static_cast<std::size_t>(row)];
            // Frames without a readable AX.25 header give no fields, and their Destination and
            // Source cells must then be empty.
            const auto header = ReadAx25HeaderFields(s.Content);
            QCOMPARE(Cell(model, row, FrameColumn::Frame), QString::number(row + 1));
            QCOMPARE(Cell(model, row, FrameColumn::Offset), QString::number(s.Verdict.Offset));
            QCOMPARE(Cell(model, row, FrameColumn::Time),
                     QString::fromStdString(Cp1252ToUtf8(s.Timestamp)));
            QCOMPARE(Cell(model, row, FrameColumn::Length), QString::number(s.Verdict.Length));
            QCOMPARE(Cell(model, row, FrameColumn::Verdict),
                     VerdictText(s.Verdict.Facts, s.Verdict.Reason));
            QCOMPARE(Cell(model, row, FrameColumn::Destination).toStdString(),
                     header ? std::string(header->Destination.View()) : std::string());
            QCOMPARE(Cell(model, row, FrameColumn::Source).toStdString(),
                     header ? std::string(header->Source.View()) : std::string());
            // An empty frame has no command byte, so its Command and Port cells are not checked.
            if (!s.Content.empty()) {
                QCOMPARE(Cell(model, row, FrameColumn::Command), QString::number(s.Content[0]));
                // Port is the command byte's upper nibble. For example, a command byte 0x10 shows
                // Command 16 and Port 1.
                QCOMPARE(Cell(model, row, FrameColumn::Port), QString::number(s.Content[0] >> 4));
            }
        }
    }

    void countsLineNamesEveryFactAndReason()
    {
        Form1& form = fixture_->Window();
        // Adds an empty frame (two FENDs with nothing between them) and a data frame on channel 9.
        // The counts line then has 5 frames, and it lists every fact and reason, including those
        // that are zero.
        KissLog log = ShortPassLog();
        log.Raw(std::string("\xC0\xC0", 2)).Data(9, 1);
        fixture_->Open(fixture_->Write(log));
        form.Inspector()->FramesAction()->trigger();
        QCOMPARE(form.findChild<QLabel*>("FrameCounts")->text(),
                 QString("5 frames: 1 timestamp, 1 status, 1 data, 0 cut off, 0 table full, "
                         "0 too long, 1 empty, 0 not a status frame, 1 channel out of range"));
    }

    void filtersAndSorting()
    {
        Form1& form = fixture_->Window();
        KissLog log = ShortPassLog();
        // Seven frames in all. The data frames are frames 3 and 4, frame 5 is the second
        // timestamp, frame 6 is the second status frame, and frame 7 carries channel 9, which is
        // out of range.
        log.Data(3, 7).Timestamp("Time 2008-03-28 12:40:00 UTC").Status(5, 1, 2).Data(9, 1);
        fixture_->Open(fixture_->Write(log));
        form.Inspector()->FramesAction()->trigger();
        auto* window = form.findChild<FrameInspectorWindow*>("FrameInspector");
        auto* table = window->findChild<QTableView*>("FrameTable");
        auto* verdict = window->findChild<QComboBox*>("VerdictFilter");
        auto* call = window->findChild<QLineEdit*>("CallSignFilter");
        QAbstractItemModel* model = table->model();
        auto* shown = window->findChild<QLabel*>("ShownCount");
        QCOMPARE(model->rowCount(), 7);
        QCOMPARE(shown->text(), QString("7 of 7 frames shown"));

        verdict->setCurrentIndex(verdict->findText("data"));
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(shown->text(), QString("2 of 7 frames shown"));
        QCOMPARE(Cell(model, 0, FrameColumn::Frame), QString("3"));
        QCOMPARE(Cell(model, 1, FrameColumn::Frame), QString("4"));
        verdict->setCurrentIndex(verdict->findText("channel out of range"));
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(Cell(model, 0, FrameColumn::Frame), QString("7"));

        verdict->setCurrentIndex(verdict->findText("All frames"));
        // setText does not emit editingFinished, so the test emits it by hand to make the
        // inspector apply the call filter.
        call->setText("pacs");
        emit call->editingFinished();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(Cell(model, 0, FrameColumn::Source), QString("PACSAT"));
        QCOMPARE(Cell(model, 1, FrameColumn::Frame), QString("6"));
        // The verdict and call filters combine, and no timestamp frame names PACSAT, so no row is
        // left.
        verdict->setCurrentIndex(verdict->findText("timestamp"));
        QCOMPARE(model->rowCount(), 0);
        call->clear();
        emit call->editingFinished();
        verdict->setCurrentIndex(0);

        // The 30-byte timestamp frame is the longest frame, and the 3-byte data frames are the
        // shortest.
        table->sortByColumn(static_cast<int>(FrameColumn::Length), Qt::DescendingOrder);
        QCOMPARE(Cell(model, 0, FrameColumn::Length), QString("30"));  // a timestamp frame
        QCOMPARE(Cell(model, 6, FrameColumn::Length), QString("3"));
        // Frames without a call sort after every named frame, even in ascending order.
        table->sortByColumn(static_cast<int>(FrameColumn::Source), Qt::AscendingOrder);
        QCOMPARE(Cell(model, 0, FrameColumn::Source), QString("PACSAT"));
        QCOMPARE(Cell(model, 6, FrameColumn::Source), QString());
        // Frames that have no record sort last in descending order too.
        table->sortByColumn(static_cast<int>(FrameColumn::Record), Qt::DescendingOrder);
        QCOMPARE(Cell(model, 0, FrameColumn::Record), QString("4"));
        QCOMPARE(Cell(model, 6, FrameColumn::Record), QString());
        // Sorting by frame number again restores the order in which the frames were decoded.
        table->sortByColumn(static_cast<int>(FrameColumn::Frame), Qt::AscendingOrder);
        QCOMPARE(Cell(model, 0, FrameColumn::Frame), QString("1"));
        QCOMPARE(Cell(model, 6, FrameColumn::Frame), QString("7"));
    }

    void callFilterFindsTheCallsTheTableShows_data()
    {
        // Each row's count also pins what the test derives from the shown cells. For example,
        // "pacs" must hit exactly frames 1, 5 and 7 of CallsLog.
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("matches");
        QTest::newRow("part of a call, any case") << QString("pacs") << 3;
        QTest::newRow("call with its SSID") << QString("QST-1") << 1;
        QTest::newRow("SSID alone") << QString("-11") << 2;
        QTest::newRow("escaped call byte") << QString("`a") << 1;
        // A dot is matched as a literal character. It finds the QS.T shown for the frame with the
        // lone escape.
        QTest::newRow("unwritten call position") << QString("s.t") << 1;
        QTest::newRow("whole destination") << QString("mblctl") << 2;
        // Destination and source are searched apart, so text spanning both of them finds nothing.
        QTest::newRow("across destination and source") << QString("CTLPAC") << 0;
        QTest::newRow("not ASCII") << QString("\u00DF") << 0;
    }

    // The frames expected to match are derived from the cells the table shows, with a plain
    // case-insensitive substring search. The filter must agree with what the user sees.
    void callFilterFindsTheCallsTheTableShows()
    {
        QFETCH(QString, wanted);
        QFETCH(int, matches);
        Form1& form = fixture_->Window();
        fixture_->Open(fixture_->Write(CallsLog()));
        form.Inspector()->FramesAction()->trigger();
        auto* window = form.findChild<FrameInspectorWindow*>("FrameInspector");
        QAbstractItemModel* model = window->findChild<QTableView*>("FrameTable")->model();
        const QStringList destinations = ColumnCells(model, FrameColumn::Destination);
        const QStringList sources = ColumnCells(model, FrameColumn::Source);
        // Checks how the escaped call and the unwritten call position are shown before relying on
        // them as filter targets.
        QCOMPARE(destinations[5], QString("`ABC"));
        QCOMPARE(destinations[7], QString("QS.T"));
        QList<int> expected;
        for (int frame = 0; frame < destinations.size(); ++frame) {
            if (destinations[frame].contains(wanted, Qt::CaseInsensitive) ||
                sources[frame].contains(wanted, Qt::CaseInsensitive)) {
                expected << frame;
            }
        }

        auto* call = window->findChild<QLineEdit*>("CallSignFilter");
        call->setText(wanted);
        emit call->editingFinished();
        QCOMPARE(ShownFrames(model), expected);
        QCOMPARE(expected.size(), matches);
    }

    void sortingOrdersByTheValuesShown_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<bool>("timesGoBack");
        // The titles are indexed by column number, so their order follows FrameColumn's.
        const QStringList titles{"frame",       "offset", "time", "port",    "command", "length",
                                 "destination", "source", "PID",  "verdict", "record"};
        // Each column is sorted once over all frames and once with the call filter "pacsat"
        // applied.
        for (const QString& wanted : {QString(), QString("pacsat")}) {
            for (int column = 0; column < kFrameColumnCount; ++column) {
                const QString title = titles[column] + (wanted.isEmpty() ? "" : ", filtered");
                QTest::newRow(qPrintable(title)) << column << wanted << false;
            }
        }
        const int time = static_cast<int>(FrameColumn::Time);
        // These rows use TimesGoingBackLog, where timestamps repeat, go back and are missing.
        QTest::newRow("time, untimed frames and times going back") << time << QString() << true;
        QTest::newRow("time, untimed frames and times going back, filtered")
            << time << QString("pacsat") << true;
    }

    // Values in the order asked, frames without one last either way, and
    // frames with equal values in frame order.
    void sortingOrdersByTheValuesShown()
    {
        QFETCH(int, column);
        QFETCH(QString, wanted);
        QFETCH(bool, timesGoBack);
        Form1& form = fixture_->Window();
        fixture_->Open(fixture_->Write(timesGoBack ? TimesGoingBackLog() : CallsLog()));
        form.Inspector()->FramesAction()->trigger();
        auto* window = form.findChild<FrameInspectorWindow*>("FrameInspector");
        auto* table = window->findChild<QTableView*>("FrameTable");
        QAbstractItemModel* model = table->model();
        const FrameIndex& index = form.Inspector()->Index();
        // The cells are read before any filter or sort, so they are indexed by frame number.
        const QStringList cells = ColumnCells(model, static_cast<FrameColumn>(column));
        // Numbers by value (the PID in hex); verdicts by facts, then reason;
        // calls and timestamps as text.
        const auto value = [&](int frame) -> QVariant {
            const QString& cell = cells[frame];
            switch (static_cast<FrameColumn>(column)) {
                case FrameColumn::Destination:
                case FrameColumn::Source:
                case FrameColumn::Time: return cell;
                case FrameColumn::Verdict:
                    // Orders verdicts by facts first, then by reason. For example, facts 2 with
                    // reason 1 gives the key 9.
                    return index.FactsAt(static_cast<std::size_t>(frame)) * 4 +
                           static_cast<int>(index.ReasonAt(static_cast<std::size_t>(frame)));
                // The PID is shown in hex, so "F0" compares as 240, not as text.
                case FrameColumn::Pid: return cell.toInt(nullptr, 16);
                default: return cell.toLongLong();
            }
        };
        auto* call = window->findChild<QLineEdit*>("CallSignFilter");
        call->setText(wanted);
        emit call->editingFinished();
        // The call filter has been applied but no sort yet, so this list is in frame order. It is
        // the starting point for both expected orders.
        const QList<int> shown = ShownFrames(model);

        for (const auto order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            QList<int> expected = shown;
            // stable_sort keeps frame order among equal values in both directions. When both cells
            // are empty the comparator returns false, so such frames also keep frame order after
            // the filled ones.
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                if (cells[a].isEmpty() || cells[b].isEmpty()) {
                    return !cells[a].isEmpty() && cells[b].isEmpty();
                }
                const auto compared = QVariant::compare(value(a), value(b));
                return order == Qt::AscendingOrder ? compared == QPartialOrdering::Less
                                                   : compared == QPartialOrdering::Greater;
            });
            // The model sorts again from its current state each time. Descending order must still
            // keep equal values in frame order, not reverse them.
            table->sortByColumn(column, order);
            QCOMPARE(ShownFrames(model), expected);
        }
    }

    // The pool takes a run's timestamp texts as they come, so frames usually
    // refer to them in pool order; an index filled otherwise sorts the same way.
    void timeSortKeepsFrameOrderAmongEqualTimestamps_data()
    {
        QTest::addColumn<QList<int>>("texts");  // the pool text of each frame
        QTest::addColumn<QList<int>>("ascending");
        QTest::addColumn<QList<int>>("descending");
        // Pool texts 0, 1 and 2 are 12:00, 12:10 and 12:20. In the second row, text 0 holds frames
        // 1 and 3 and text 1 holds frames 0 and 2. That gives ascending 1,3,0,2,4 and descending
        // 4,0,2,1,3.
        QTest::newRow("texts in pool order")
            << QList<int>{0, 0, 1, 1, 2} << QList<int>{0, 1, 2, 3, 4} << QList<int>{4, 2, 3, 0, 1};
        QTest::newRow("a text met again")
            << QList<int>{1, 0, 1, 0, 2} << QList<int>{1, 3, 0, 2, 4} << QList<int>{4, 0, 2, 1, 3};
    }

    void timeSortKeepsFrameOrderAmongEqualTimestamps()
    {
        QFETCH(QList<int>, texts);
        QFETCH(QList<int>, ascending);
        QFETCH(QList<int>, descending);
        // Builds the index and store without a window, so only the table model's sort is
        // exercised.
        auto store = std::make_unique<TelemetryStore>();
        const std::array<TimestampRef, 3> pool{
            store->AddTimestamp("Time 12:00:00", TimestampForm::AfterPid, std::nullopt),
            store->AddTimestamp("Time 12:10:00", TimestampForm::AfterPid, std::nullopt),
            store->AddTimestamp("Time 12:20:00", TimestampForm::AfterPid, std::nullopt)};
        FrameIndex index;
        constexpr int kFrameLength = 3;
        for (int frame = 0; frame < texts.size(); ++frame) {
            FrameVerdict verdict;
            // Frames are spaced by their length plus two, so frame 2 starts at offset 10.
            verdict.Offset = static_cast<std::uint64_t>(frame * (kFrameLength + 2));
            verdict.Length = kFrameLength;
            verdict.Reason = FrameReason::NotStatusFrame;
            // Each frame refers to the pool entry that its row in the data names, not to the
            // entries in the order they were added.
            verdict.Timestamp = pool[static_cast<std::size_t>(texts[frame])];
            index.Append(verdict);
        }
        FrameTableModel model(index, *store);
        // Reload fills the model from the index; before it the model shows no rows to sort.
        model.Reload();
        for (const auto& [order, expected] : {std::pair{Qt::AscendingOrder, ascending},
                                              std::pair{Qt::DescendingOrder, descending}}) {
            model.sort(static_cast<int>(FrameColumn::Time), order);
            QList<int> frames;
            for (int row = 0; row < model.rowCount(); ++row) {
                frames << static_cast<int>(model.FrameAt(row));
            }
            QCOMPARE(frames, expected);
        }
    }

    void dumpMarksFieldsEscapesAndStalePositions()
    {
        Form1& form = fixture_->Window();
        KissLog log = ShortPassLog();  // status frame EDAC 0x0102, status 129 and 0x7E
        // Frame 3 has EDAC 0xC0DB, whose bytes are FEND and FESC and are escaped on the wire.
        // Frame 4 is the status frame cut after its EDAC count.
        log.Status(0xC0DB, 3, 4).Raw(ShortStatusFrame());
        fixture_->Open(fixture_->Write(log));
        form.Inspector()->FramesAction()->trigger();
        auto* window = form.findChild<FrameInspectorWindow*>("FrameInspector");
        auto* dump = window->findChild<FrameDumpView*>("FrameDump");

        window->SelectFrame(1);  // the status frame
        // A status frame's layout by position: 1 command, 2-7 destination, 8 its SSID, 9-14
        // source, 15 its SSID, 16 control, 17 PID, 18-19 EDAC, then the two status bytes at 20 and
        // 21.
        QCOMPARE(At(dump, 1).Field, DumpField::Command);
        QCOMPARE(At(dump, 2).Field, DumpField::Destination);
        QCOMPARE(At(dump, 8).Field, DumpField::DestinationSsid);
        QCOMPARE(At(dump, 9).Field, DumpField::Source);
        QCOMPARE(At(dump, 15).Field, DumpField::SourceSsid);
        QCOMPARE(At(dump, 16).Field, DumpField::Control);
        QCOMPARE(At(dump, 17).Field, DumpField::Pid);
        QCOMPARE(At(dump, 18).Field, DumpField::Edac);
        QCOMPARE(At(dump, 20).Field, DumpField::Status1);
        QCOMPARE(At(dump, 21).Value, 0x7E);
        // The two EDAC bytes 01 02 are read high byte first, so 1 × 256 + 2 = 258.
        QVERIFY(dump->toPlainText().contains("EDAC count (18-19): 258"));
        QVERIFY(dump->toPlainText().contains("destination (2-7): MBLCTL"));

        window->SelectFrame(0);  // the timestamp frame
        // The 28 characters of the timestamp text fill positions 3 to 30, which is why this
        // frame's length is 30.
        QVERIFY(
            dump->toPlainText().contains("timestamp text (3-30): Time 2008-03-28 12:34:56 UTC"));

        window->SelectFrame(2);  // the data frame
        QCOMPARE(At(dump, 2).Field, DumpField::Channel);
        QCOMPARE(At(dump, 3).Field, DumpField::Raw);
        QCOMPARE(At(dump, 3).Value, 100);
        QVERIFY(dump->toPlainText().contains("raw value (3): 100"));

        window->SelectFrame(3);  // EDAC bytes C0 DB, escaped on the wire
        // Both EDAC bytes are marked escaped, yet they show their unescaped value, 0xC0 here. The
        // PID before them, sent as it stands, is not marked.
        QVERIFY(At(dump, 18).Escaped);
        QVERIFY(At(dump, 19).Escaped);
        QCOMPARE(At(dump, 18).Value, 0xC0);
        QVERIFY(!At(dump, 17).Escaped);
        QVERIFY(dump->toPlainText().contains("escaped on the wire: 18, 19"));

        window->SelectFrame(4);  // the short status frame
        // The dump still covers the 21 positions that status fields span, although the frame's
        // content ended at 19.
        QCOMPARE(dump->Bytes().size(), std::size_t{21});
        // Position 19 is the last byte this frame wrote, so it is not stale. Positions 20 and 21
        // are beyond the content.
        QVERIFY(!At(dump, 19).Stale);
        QVERIFY(At(dump, 20).Stale);
        QVERIFY(At(dump, 21).Stale);
        // Position 20 held its closing FEND, 21 the status byte of frame 4.
        QCOMPARE(At(dump, 20).Value, 0xC0);
        QCOMPARE(At(dump, 21).Value, 4);
        QVERIFY(dump->toPlainText().contains(
            "status byte 2 (21): 4 - stale: read from earlier frames"));
    }

    // Another station's frame, or one with an SSID a status frame lacks,
    // says why it is no status frame, and its dump marks the addresses.
    void aFrameThatIsNoStatusFrameSaysWhy()
    {
        Form1& form = fixture_->Window();
        // A standard status frame in which only the source's SSID byte is changed. No byte before
        // index 15 is escaped, so wire index 15 is content position 15.
        std::string otherSsid = KissLog().Status(300, 1, 2).Bytes();
        // The AX.25 SSID sits in bits 1 to 4 of the byte: (0x63 >> 1) & 0x0F = 1.
        otherSsid[15] = '\x63';  // the source's SSID byte: SSID 1
        KissLog log;
        // The literal is split because 'A' is a hex digit that "\x00" would otherwise absorb. The
        // explicit length of 10 keeps the embedded zero byte, leaving 8 bytes of content between
        // the FENDs.
        log.Raw(otherSsid).Raw(
            std::string("\xC0\x00"
                        "ABCDEFG\xC0",
                        10));
        fixture_->Open(fixture_->Write(log));
        form.Inspector()->FramesAction()->trigger();
        auto* window = form.findChild<FrameInspectorWindow*>("FrameInspector");
        auto* dump = window->findChild<FrameDumpView*>("FrameDump");
        window->SelectFrame(0);
        QVERIFY2(dump->toPlainText().contains("not a status frame: source PACSAT-1, not PACSAT"),
                 qPrintable(dump->toPlainText()));
        QCOMPARE(At(dump, 2).Field, DumpField::Destination);
        QCOMPARE(At(dump, 9).Field, DumpField::Source);
        QCOMPARE(At(dump, 15).Field, DumpField::SourceSsid);
        window->SelectFrame(1);
        QVERIFY2(dump->toPlainText().contains(
                     "not a status frame: 8 bytes, too short for two addresses"),
                 qPrintable(dump->toPlainText()));
        // Too short for any address, so its bytes after the command are marked as plain content
        // rather than as a destination.
        QCOMPARE(At(dump, 2).Field, DumpField::Content);
    }

    void dumpMarksTheTimeOfEveryTimestampForm_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Positions are 1-based and count content bytes, not wire bytes.
        QTest::addColumn<int>("first");   // the time's first position
        QTest::addColumn<int>("field");   // its field, to the frame's end
        QTest::addColumn<int>("before");  // the field of the position before it
        QTest::addColumn<QString>("line");
        const auto bytes = [](const testing::Bytes& content) {
            return QByteArray(reinterpret_cast<const char*>(content.data()),
                              static_cast<qsizetype>(content.size()));
        };
        const auto text = static_cast<int>(DumpField::TimestampText);
        // 2018-12-11 17:05:31.376 UTC, whose last byte is 0xF0.
        QTest::newRow("binary") << bytes({0x09, 0x00, 0x00, 0x01, 0x67, 0x9E, 0x3B, 0x14, 0xF0})
                                << 2 << static_cast<int>(DumpField::TimestampValue)
                                << static_cast<int>(DumpField::Command)
                                << QString("timestamp value (2-9): 2018-12-11 17:05:31.376 UTC");
        // 24 characters of text after the command fill positions 2 to 25.
        QTest::newRow("dated text")
            << bytes(testing::Concat({{0x09}, testing::BytesOf("2019-01-31 12:00:00;45.2")})) << 2
            << text << static_cast<int>(DumpField::Command)
            << QString("timestamp text (2-25): 2019-01-31 12:00:00;45.2");
        // The text starts right after the UI header's PID at position 17, and its 28 characters
        // reach position 45.
        QTest::newRow("text after a UI header")
            << bytes(testing::TimestampContent("Time 2008-03-28 12:34:56 UTC")) << 18 << text
            << static_cast<int>(DumpField::Pid)
            << QString("timestamp text (18-45): Time 2008-03-28 12:34:56 UTC");
    }

    void dumpMarksTheTimeOfEveryTimestampForm()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, first);
        QFETCH(int, field);
        QFETCH(int, before);
        QFETCH(QString, line);
        Form1& form = fixture_->Window();
        KissLog log;
        log.Raw(Framed(testing::Bytes(content.begin(), content.end())));
        fixture_->Open(fixture_->Write(log));
        form.Inspector()->FramesAction()->trigger();
        auto* window = form.findChild<FrameInspectorWindow*>("FrameInspector");
        auto* dump = window->findChild<FrameDumpView*>("FrameDump");
        window->SelectFrame(0);
        // Checks the byte just before the time, so the time field cannot start early.
        QCOMPARE(static_cast<int>(At(dump, first - 1).Field), before);
        // Every position from the first one to the end of the content must belong to the time
        // field.
        for (int position = first; position <= content.size(); ++position) {
            QCOMPARE(static_cast<int>(At(dump, position).Field), field);
        }
        QVERIFY2(dump->toPlainText().contains(line), qPrintable(dump->toPlainText()));
    }

    void selectionFollowsTheSliderAndDoubleClickMovesIt()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        KissLog log = ShortPassLog();
        // Five frames. The records of frames 1 to 4 match their row numbers, which the slider
        // checks rely on.
        log.Data(1, 2).Status(1, 2, 3);
        fixture_->Open(fixture_->Write(log));
        form.Inspector()->FramesAction()->trigger();
        auto* window = form.findChild<FrameInspectorWindow*>("FrameInspector");
        auto* table = window->findChild<QTableView*>("FrameTable");
        // Moving the record slider selects the row of the frame that holds that record.
        probe.MoveSlider(3);
        QCOMPARE(table->currentIndex().row(), 3);
        QCOMPARE(Cell(table->model(), table->currentIndex().row(), FrameColumn::Record),
                 QString("3"));
        probe.MoveSlider(1);
        QCOMPARE(table->currentIndex().row(), 1);

        const QModelIndex fourth = table->model()->index(4, 0);
        // Scrolls first so that the row's rectangle lies inside the viewport before it is clicked.
        table->scrollTo(fourth);
        const QPoint centre = table->visualRect(fourth).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
        // Double-clicking a frame that has a record moves the slider to that record, here 4.
        QCOMPARE(probe.SliderValue(), 4);
        // The timestamp frame has no record: the slider stays.
        const QPoint first = table->visualRect(table->model()->index(0, 0)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, first);
        QCOMPARE(probe.SliderValue(), 4);
    }

    void exportWritesTheRunsFrames()
    {
        Form1& form = fixture_->Window();
        QStringList complaints;
        // The complaint and path-chooser hooks replace the dialogs, so the test sees each
        // complaint and picks the path without user input.
        form.Inspector()->SetComplaint([&](QWidget*, const QString& text) { complaints << text; });
        const QString capture = fixture_->Dir() + "/frames.pcap";
        form.Inspector()->SetExportPathChooser([&](QWidget*, const QString&) { return capture; });
        // With no log open there is nothing to export: one complaint, and no file is written.
        form.Inspector()->ExportAction()->trigger();
        QCOMPARE(complaints.size(), 1);
        QVERIFY(!QFile::exists(capture));

        fixture_->Open(fixture_->Write(ShortPassLog()));
        form.Inspector()->ExportAction()->trigger();
        QCOMPARE(complaints.size(), 1);
        // ShortPassLog's three frames become three packets, with no new complaint.
        QCOMPARE(PcapPacketCount(ReadFile(capture)), 3);

        form.Inspector()->SetExportPathChooser(
            [&](QWidget*, const QString&) { return fixture_->Dir() + "/no/such/frames.pcap"; });
        form.Inspector()->ExportAction()->trigger();
        QCOMPARE(complaints.size(), 2);
        QVERIFY(complaints.last().contains("no/such/frames.pcap"));
    }

    // The dialog suggests the log's name in its folder; a name without a
    // suffix becomes a capture file's, any other is the user's to choose.
    void exportSuggestsTheLogsNameAndNamesACapture_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        // The suggested name swaps only the log's last suffix for .pcap. A chosen name without a
        // suffix gets .pcap, and any other suffix is kept.
        QTest::newRow("bare name") << "pass.kss"
                                   << "pass.pcap"
                                   << "frames"
                                   << "frames.pcap";
        QTest::newRow("capture suffix") << "pass.kss"
                                        << "pass.pcap"
                                        << "frames.pcap"
                                        << "frames.pcap";
        QTest::newRow("another suffix kept") << "pass.kss"
                                             << "pass.pcap"
                                             << "frames.cap"
                                             << "frames.cap";
        // Only the last suffix is replaced, so pass.2008-03-28.kss becomes pass.2008-03-28.pcap.
        QTest::newRow("dots in the log's name") << "pass.2008-03-28.kss"
                                                << "pass.2008-03-28.pcap"
                                                << "frames"
                                                << "frames.pcap";
    }

    void exportSuggestsTheLogsNameAndNamesACapture()
    {
        QFETCH(QString, log);
        QFETCH(QString, suggested);
        QFETCH(QString, name);
        QFETCH(QString, written);
        Form1& form = fixture_->Window();
        const QDir dir(fixture_->Dir());
        fixture_->Open(fixture_->Write(ShortPassLog(), log));
        QString offered;
        // Records the suggestion the dialog would offer and answers with the name from the data
        // row, resolved inside the fixture's folder.
        form.Inspector()->SetExportPathChooser([&](QWidget*, const QString& suggestion) {
            offered = suggestion;
            return dir.filePath(name);
        });
        form.Inspector()->ExportAction()->trigger();
        QCOMPARE(offered, dir.filePath(suggested));
        QCOMPARE(PcapPacketCount(ReadFile(dir.filePath(written))), 3);
        // A bare name must not also leave a file under that bare name beside the .pcap one.
        QCOMPARE(QFile::exists(dir.filePath(name)), name == written);
    }

    // A run with the inspector closed builds no index; opening it reads the
    // log again and shows what an inspector open during the run shows.
    void indexFollowsTheRunOnlyWhileTheInspectorIsOpen()
    {
        Form1& form = fixture_->Window();
        FrameInspector* inspector = form.Inspector();
        QStringList complaints;
        inspector->SetComplaint([&](QWidget*, const QString& text) { complaints << text; });
        KissLog log = ShortPassLog();
        // Six frames in all: ShortPassLog's three, a status frame with escaped EDAC bytes, a short
        // status frame and an out-of-range data frame.
        log.Status(0xC0DB, 3, 4).Raw(ShortStatusFrame()).Data(9, 1);
        const QString path = fixture_->Write(log);
        fixture_->Open(path);
        // The run happened with the inspector closed, so the index stays empty.
        QCOMPARE(inspector->Index().Size(), std::size_t{0});

        inspector->FramesAction()->trigger();
        auto* table = inspector->Window()->findChild<QTableView*>("FrameTable");
        const QStringList builtOnOpening = AllCells(table->model());
        QCOMPARE(table->model()->rowCount(), 6);
        // Row 1 is the status frame. Its time comes from the preceding timestamp frame, so
        // rereading the log keeps timestamps as the run did.
        QVERIFY(Cell(table->model(), 1, FrameColumn::Time).startsWith("Time 2008-"));

        // A run with the inspector open must produce exactly the cells that rereading the file
        // did.
        fixture_->Open(path);
        QCOMPARE(AllCells(table->model()), builtOnOpening);

        inspector->Window()->close();
        // The window goes away asynchronously, so the check polls until the inspector no longer
        // holds it.
        QTRY_VERIFY(inspector->Window() == nullptr);
        fixture_->Open(path);
        // The run has read the file. Removing it afterwards makes the rereading on opening fail,
        // which leads to one complaint and an empty table.
        QVERIFY(QFile::remove(path));
        inspector->FramesAction()->trigger();
        QCOMPARE(complaints.size(), 1);
        QVERIFY(complaints.first().contains("cannot be read back"));
        QCOMPARE(inspector->Window()->Model()->rowCount(), 0);

        // A log the run could not open has no frames; nothing to complain of.
        inspector->Window()->close();
        QTRY_VERIFY(inspector->Window() == nullptr);
        // The file is gone before this run, so the run opens nothing. The inspector then has no
        // frames to read back and raises no further complaint.
        fixture_->Open(path);
        inspector->FramesAction()->trigger();
        QCOMPARE(complaints.size(), 1);
        QCOMPARE(inspector->Window()->Model()->rowCount(), 0);
    }

    void appendedFramesGrowTheTableAndRestartEmptiesIt()
    {
        Form1& form = fixture_->Window();
        const QString path = fixture_->Write(ShortPassLog());
        TelemetryStore& store = fixture_->Store();
        FrameInspector* inspector = form.Inspector();
        // Drives the inspector as a live session would: Restarted names the log, then each verdict
        // is appended and announced one at a time.
        inspector->Restarted(path.toStdString());
        inspector->OpenWindow();
        auto* table = inspector->Window()->findChild<QTableView*>("FrameTable");
        TelemetryDecoder decoder(store);
        const auto seen = testing::DecodeVerdicts(decoder, FileBytes(path));
        for (const auto& s : seen) {
            inspector->Index().Append(s.Verdict);
            inspector->FramesAppended();
        }
        QCOMPARE(table->model()->rowCount(), 3);
        QCOMPARE(Cell(table->model(), 2, FrameColumn::Verdict), QString("data"));
        QCOMPARE(Cell(table->model(), 1, FrameColumn::Destination), QString("MBLCTL"));
        // Resetting the index and restarting must empty a table that is already open.
        inspector->Index().Reset();
        inspector->Restarted(path.toStdString());
        QCOMPARE(table->model()->rowCount(), 0);
    }

    void appendedFramesJoinAFilteredTableKeepingTheSelection_data()
    {
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QList<int>>("frames");
        // The log has six frames: data frames 2, 3 and 5, and status frames 1 and 4 that name
        // PACSAT.
        QTest::newRow("by fact") << QString("data") << QString() << QList<int>{2, 3, 5};
        QTest::newRow("by call sign")
            << QString("All frames") << QString("pacsat") << QList<int>{1, 4};
    }

    // A live session tells of new frames every few tenths of a second,
    // whether any came or not: those that match join the filtered rows,
    // and the selected row stays selected.
    void appendedFramesJoinAFilteredTableKeepingTheSelection()
    {
        QFETCH(QString, verdict);
        QFETCH(QString, call);
        QFETCH(QList<int>, frames);
        KissLog log = ShortPassLog();
        log.Data(1, 2).Status(1, 2, 3).Data(3, 4);
        const QString path = fixture_->Write(log);
        FrameInspector* inspector = fixture_->Window().Inspector();
        inspector->Restarted(path.toStdString());
        inspector->OpenWindow();
        FrameInspectorWindow* window = inspector->Window();
        auto* table = window->findChild<QTableView*>("FrameTable");
        auto* verdictFilter = window->findChild<QComboBox*>("VerdictFilter");
        // The filters are set before any frame arrives, so each appended frame must be checked
        // against them as it joins.
        verdictFilter->setCurrentIndex(verdictFilter->findText(verdict));
        auto* callFilter = window->findChild<QLineEdit*>("CallSignFilter");
        callFilter->setText(call);
        emit callFilter->editingFinished();
        TelemetryDecoder decoder(fixture_->Store());
        const auto seen = testing::DecodeVerdicts(decoder, FileBytes(path));
        const auto append = [&](std::size_t first, std::size_t end) {
            for (std::size_t frame = first; frame < end; ++frame) {
                inspector->Index().Append(seen[frame].Verdict);
                inspector->FramesAppended();
            }
        };
        constexpr std::size_t kFirstFrames = 3;
        append(0, kFirstFrames);
        // The first matching frame is among the first three, so it can be selected before the rest
        // arrive.
        window->SelectFrame(static_cast<std::size_t>(frames.first()));
        // An announcement with no new frame must leave the selection alone.
        inspector->FramesAppended();
        append(kFirstFrames, seen.size());
        QCOMPARE(ShownFrames(table->model()), frames);
        // The selected frame is the first match, so it must stay on row 0 as the only selected
        // row.
        QCOMPARE(table->currentIndex().row(), 0);
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    }

    void rowsComeInPagesThatSelectionTurns()
    {
        Form1& form = fixture_->Window();
        const WindowProbe probe(form);
        KissLog log = ShortPassLog();
        // Seven frames. With three rows per page, the pages show frames 1-3, 4-6 and 7.
        log.Data(1, 2).Status(1, 2, 3).Data(3, 4).Data(4, 5);
        fixture_->Open(fixture_->Write(log));
        form.Inspector()->FramesAction()->trigger();
        auto* window = form.findChild<FrameInspectorWindow*>("FrameInspector");
        auto* table = window->findChild<QTableView*>("FrameTable");
        auto* pageText = window->findChild<QLabel*>("PageText");
        window->Model()->SetPageRows(3);
        QCOMPARE(table->model()->rowCount(), 3);
        QCOMPARE(pageText->text(), QString("rows 1 to 3 of 7"));
        QVERIFY(pageText->isVisible());

        window->findChild<QPushButton*>("NextPage")->click();
        QCOMPARE(Cell(table->model(), 0, FrameColumn::Frame), QString("4"));
        window->findChild<QPushButton*>("NextPage")->click();
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(pageText->text(), QString("rows 7 to 7 of 7"));
        // On the last page there is no next page, so the button is disabled.
        QVERIFY(!window->findChild<QPushButton*>("NextPage")->isEnabled());

        // Selecting through the slider turns to the page that holds the frame.
        probe.MoveSlider(2);  // record 2: frame 3, on the first page
        QCOMPARE(pageText->text(), QString("rows 1 to 3 of 7"));
        QCOMPARE(table->currentIndex().row(), 2);
        probe.MoveSlider(5);  // record 5: frame 6, on the second page
        QCOMPARE(pageText->text(), QString("rows 4 to 6 of 7"));
        QCOMPARE(Cell(table->model(), table->currentIndex().row(), FrameColumn::Record),
                 QString("5"));
    }

    // At the size the window opens with, every column shows whole: record
    // numbers of five digits too, also with a wider font than the tests'.
    void everyColumnFitsTheWindowAsItOpens()
    {
        const QFont before = QApplication::font();
        QFont wide = before;
        // A font half again as large checks that the widths follow the font rather than fixed
        // pixels.
        wide.setPointSizeF(before.pointSizeF() * 1.5);
        QApplication::setFont(wide);
        // The guard restores the application font even when a check returns early.
        const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
        Form1& form = fixture_->Window();
        fixture_->Open(fixture_->Write(ShortPassLog()));
        form.Inspector()->FramesAction()->trigger();
        auto* window = form.findChild<FrameInspectorWindow*>("FrameInspector");
        // Column widths and the viewport are measured only after the window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* table = window->findChild<QTableView*>("FrameTable");
        const int record = static_cast<int>(FrameColumn::Record);
        // "32767" stands in for a five-digit record number. The column must be wider than that
        // text and end inside the viewport.
        QVERIFY(table->columnWidth(record) > table->fontMetrics().horizontalAdvance("32767"));
        QVERIFY(table->columnViewportPosition(record) + table->columnWidth(record) <=
                table->viewport()->width());
    }

    void screenshot()
    {
        Form1& form = fixture_->Window();
        KissLog log = ShortPassLog();
        log.Status(0xC0DB, 3, 4).Raw(ShortStatusFrame()).Data(9, 1);
        fixture_->Open(fixture_->Write(log));
        form.Inspector()->FramesAction()->trigger();
        auto* window = form.findChild<FrameInspectorWindow*>("FrameInspector");
        // Frame 3 is the one with escaped EDAC bytes. The picture is saved only when the
        // environment variable names a file.
        window->SelectFrame(3);
        const QString shot = qEnvironmentVariable("CORVANE_INSPECTOR_SHOT");
        if (!shot.isEmpty()) {
            QVERIFY(window->grab().save(shot));
        }
    }

private:
    // Held through a pointer so that init and cleanup can create and destroy a fixture for each
    // test.
    std::unique_ptr<WindowFixture> fixture_;
};

// Creates the application the widgets need and runs every private slot as a test. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FrameInspectorTest)
#include "frame_inspector_test.moc"
