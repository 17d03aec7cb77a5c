// SPDX-License-Identifier: GPL-3.0-or-later
// The Archive window on a generated archive: its table against
// `corvane-archive passes`, its filters and sorts, the trend's buckets
// against `corvane-archive trend` and the bucketing the zoom takes, a pass
// opened from the archive as its log's decode shows it, the "keep" setting,
// and archives that cannot be read.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <sstream>

#include "archive/pass_archive.h"
#include "cli/archive_command.h"
#include "cli/batch_command.h"
#include "model/telemetry_store.h"
#include "model/timestamp_text.h"
#include "ui/archive/archive_window.h"
#include "ui/archive/pass_table_model.h"
#include "ui/archive/trend_chart.h"
#include "ui_test_support.h"

namespace corvane::test {
namespace {

// Two passes a day from 2025-01-01 on, at 06:00 and 18:00 UTC.
constexpr int kPasses = 60;
constexpr int kRecordsPerPass = 24;

QString PassTime(int k)
{
    const QDateTime start(QDate(2025, 1, 1).addDays(k / 2), QTime(k % 2 == 0 ? 6 : 18, 0),
                          QTimeZone::utc());
    return start.toString("yyyy-MM-dd hh:mm:ss");
}

// Channel 1 climbs through the limits from pass to pass; every third
// record is a status frame.
KissLog GeneratedPassLog(int k)
{
    KissLog log;
    log.Timestamp(("Time " + PassTime(k) + " UTC").toStdString());
    for (int r = 0; r < kRecordsPerPass; ++r) {
        if (r % 3 == 0) {
            log.Status(100 + k, 0x5A, 0xA5);
        } else {
            log.Data(static_cast<std::uint8_t>(r % 7),
                     static_cast<std::uint8_t>((k * 4 + r) % 256));
        }
        if (r % 6 == 5) {
            const QDateTime later =
                QDateTime::fromString(PassTime(k), "yyyy-MM-dd hh:mm:ss").addSecs(r * 10);
            log.Timestamp(("Time " + later.toString("yyyy-MM-dd hh:mm:ss") + " UTC").toStdString());
        }
    }
    return log;
}

QByteArray LimitsDefinition()
{
    QByteArray text = "name: Window archive test\nchannels:\n";
    for (int c = 0; c < 7; ++c) {
        text += "  - channel: " + QByteArray::number(c) +
                "\n    poly: [0, 1]\n"
                "    limits: {red_low: 20, yellow_low: 40, yellow_high: 180, red_high: 200}\n";
    }
    return text;
}

struct Command {
    int Status = -1;
    std::string Out;
    std::string Err;
};

Command Archive(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    std::ostringstream err;
    Command command;
    command.Status = RunArchiveCommand(arguments, out, err);
    command.Out = out.str();
    command.Err = err.str();
    return command;
}

std::vector<QStringList> CsvRows(const std::string& csv)
{
    std::vector<QStringList> rows;
    for (const QString& line : QString::fromStdString(csv).split('\n', Qt::SkipEmptyParts)) {
        rows.push_back(line.split(','));
    }
    return rows;
}

QString Cell(const QTableView& table, int row, int column)
{
    return table.model()->index(row, column).data().toString();
}

}  // namespace

class ArchiveWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        definition_ = WriteText(scratch_.filePath("limits.yaml"), LimitsDefinition());
        archive_ = scratch_.filePath("archive.sqlite").toStdString();
        std::vector<std::string> arguments{"--no-tlm", "--archive=" + archive_, "--definition",
                                           definition_.toStdString()};
        std::vector<std::string> other = arguments;
        other.insert(other.end(), {"--call-sign", "DL0ABC"});
        for (int k = 0; k < kPasses; ++k) {
            const QString log = GeneratedPassLog(k).WriteTo(
                scratch_.path(), QString("pass-%1.kss").arg(k, 2, 10, QChar('0')));
            logs_.push_back(log);
            (k % 5 == 4 ? other : arguments).push_back(log.toStdString());
        }
        std::ostringstream out;
        std::ostringstream err;
        QCOMPARE(RunBatchCommand(arguments, out, err), 0);
        QCOMPARE(RunBatchCommand(other, out, err), 0);
    }

    void init()
    {
        fixture_ = std::make_unique<WindowFixture>();
        fixture_->Window().UseArchive(archive_);
    }
    void cleanup() { fixture_.reset(); }

    // The table shows each pass as `corvane-archive passes` lists it.
    void tableMatchesTheArchiveCommand()
    {
        ArchiveWindow& window = OpenArchiveWindow();
        QCOMPARE(window.Problem(), QString());
        const QTableView& table = *window.PassTable();
        const std::vector<QStringList> listed =
            CsvRows(Archive({"--archive", archive_, "passes"}).Out);
        QCOMPARE(static_cast<int>(listed.size()) - 1, table.model()->rowCount());
        const QStringList header = listed[0];
        for (int row = 0; row < table.model()->rowCount(); ++row) {
            const QStringList& pass = listed[static_cast<std::size_t>(row) + 1];
            const auto field = [&](const char* key) { return pass[header.indexOf(key)]; };
            QCOMPARE(Cell(table, row, PassTableModel::Start).replace(' ', 'T'),
                     field("first_utc").left(19));
            QCOMPARE(Cell(table, row, PassTableModel::Station), field("station"));
            QCOMPARE(Cell(table, row, PassTableModel::Records), field("record_count"));
            QCOMPARE(Cell(table, row, PassTableModel::StatusFrames), field("status_frame_count"));
            QCOMPARE(Cell(table, row, PassTableModel::Yellow), field("yellow_count"));
            QCOMPARE(Cell(table, row, PassTableModel::Red), field("red_count"));
            QCOMPARE(Cell(table, row, PassTableModel::Log), QFileInfo(field("log")).fileName());
        }
        QCOMPARE(window.findChild<QLabel*>("ArchiveCount")->text(),
                 QString("%1 of %1 passes").arg(kPasses));
    }

    void filtersChooseThePasses()
    {
        ArchiveWindow& window = OpenArchiveWindow();
        const std::vector<PassRow> passes = OpenPassArchive(archive_, true)->Passes({});
        auto* station = window.findChild<QComboBox*>("ArchiveStation");
        auto* red = window.findChild<QCheckBox*>("ArchiveRedOnly");
        auto* from = window.findChild<QDateEdit*>("ArchiveFrom");
        auto* to = window.findChild<QDateEdit*>("ArchiveTo");
        struct Case {
            const char* name;
            std::function<void()> set;
            std::function<bool(const PassRow&)> shown;
        };
        const auto day = [](const PassRow& pass) {
            return QDateTime::fromMSecsSinceEpoch(*pass.FirstMs, QTimeZone::utc()).date();
        };
        const std::vector<Case> cases = {
            {"station", [&] { station->setCurrentText("DL0ABC"); },
             [](const PassRow& pass) { return pass.Station == "DL0ABC"; }},
            {"red", [&] { red->setChecked(true); },
             [](const PassRow& pass) { return pass.RedCount > 0; }},
            {"range",
             [&] {
                 from->setDate(QDate(2025, 1, 5));
                 to->setDate(QDate(2025, 1, 9));
             },
             [&](const PassRow& pass) {
                 return day(pass) >= QDate(2025, 1, 5) && day(pass) <= QDate(2025, 1, 9);
             }},
            {"station_and_red",
             [&] {
                 station->setCurrentText("DL0ABC");
                 red->setChecked(true);
             },
             [](const PassRow& pass) { return pass.Station == "DL0ABC" && pass.RedCount > 0; }},
        };
        for (const Case& c : cases) {
            station->setCurrentIndex(0);
            red->setChecked(false);
            from->setDate(from->minimumDate());
            to->setDate(to->minimumDate());
            c.set();
            std::vector<std::int64_t> expected;
            for (const PassRow& pass : passes) {
                if (c.shown(pass)) {
                    expected.push_back(pass.Id);
                }
            }
            QVERIFY2(!expected.empty() && expected.size() < passes.size(), c.name);
            QVERIFY2(window.ShownPasses() == expected, c.name);
        }
    }

    void sortsOrderByWhatTheCellsMean()
    {
        ArchiveWindow& window = OpenArchiveWindow();
        QTableView& table = *window.PassTable();
        for (const int column : {int(PassTableModel::Red), int(PassTableModel::Duration),
                                 int(PassTableModel::Start), int(PassTableModel::Station)}) {
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                table.sortByColumn(column, order);
                for (int row = 1; row < table.model()->rowCount(); ++row) {
                    const QVariant a =
                        table.model()->index(row - 1, column).data(PassTableModel::kSortRole);
                    const QVariant b =
                        table.model()->index(row, column).data(PassTableModel::kSortRole);
                    const auto ordering = QVariant::compare(a, b);
                    QVERIFY(order == Qt::AscendingOrder ? ordering != QPartialOrdering::Greater
                                                        : ordering != QPartialOrdering::Less);
                }
            }
        }
    }

    // Each bucketing's buckets are those `corvane-archive trend` gives.
    void trendMatchesTheArchiveCommand()
    {
        ArchiveWindow& window = OpenArchiveWindow();
        const TrendChart& chart = *window.Trend();
        QCOMPARE(chart.Series().size(), std::size_t{1});
        QCOMPARE(chart.Series()[0].Channel, 1);
        for (const auto& [by, word] :
             {std::pair{TrendBucket::Pass, "pass"}, std::pair{TrendBucket::Day, "day"},
              std::pair{TrendBucket::Week, "week"}}) {
            const std::vector<QStringList> listed = CsvRows(
                Archive({"--archive", archive_, "trend", "--channel", "1", "--by", word}).Out);
            const std::vector<TrendRow>& buckets =
                chart.Series()[0].Buckets[static_cast<std::size_t>(by)];
            QCOMPARE(buckets.size() + 1, listed.size());
            for (std::size_t k = 0; k < buckets.size(); ++k) {
                const QStringList& row = listed[k + 1];
                QCOMPARE(QString::fromStdString(IsoUtcText(buckets[k].BucketMs, true)), row[0]);
                QCOMPARE(buckets[k].Count, row[1].toInt());
                QCOMPARE(buckets[k].Min, row[2].toDouble());
                QCOMPARE(buckets[k].Max, row[4].toDouble());
                QCOMPARE(buckets[k].Red, row[6].toInt());
            }
        }
    }

    // The bucketing follows the zoom: never more buckets in view than pixels.
    void zoomChangesTheBucketing()
    {
        ArchiveWindow& window = OpenArchiveWindow();
        TrendChart& chart = *window.Trend();
        chart.setFixedWidth(120);
        QApplication::processEvents();
        const int pixels = chart.axisRect()->width();
        QVERIFY(pixels < kPasses);
        const double first =
            QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
        struct Case {
            double days;
            TrendBucket by;
        };
        for (const Case& c : {Case{3, TrendBucket::Pass}, Case{30, TrendBucket::Day},
                              Case{400, TrendBucket::Week}, Case{5, TrendBucket::Pass}}) {
            chart.xAxis->setRange(first, first + c.days * 86400);
            QCOMPARE(chart.Bucketing(), c.by);
            const std::size_t shown = chart.ShownBuckets(0).size();
            QVERIFY(shown > 0);
            // The graphs hold the shown bucketing's buckets.
            QVERIFY(chart.graph(2)->dataCount() >= static_cast<int>(shown));
        }
        // A bucket reads out with its passes, and a click on it selects them.
        chart.xAxis->setRange(first, first + 3 * 86400);
        const QString readout = chart.ReadoutAt(first + 6 * 3600);
        QVERIFY2(readout.startsWith("Pass of 2025-01-01 06:00:00 UTC: 1 pass (#"),
                 qPrintable(readout));
        const QList<qint64> passes = chart.PassesAt(first + 6 * 3600);
        QCOMPARE(passes.size(), 1);
        emit chart.BucketClicked(passes);
        const QModelIndexList selected = window.PassTable()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0].data(PassTableModel::kPassIdRole).value<qint64>(), passes[0]);
    }

    // A double-click opens the pass in the main window: the record view is
    // that of its log's decode.
    void doubleClickOpensThePassAsItsDecode()
    {
        const QString log = logs_[7];
        std::vector<std::vector<QString>> decoded;
        fixture_->Window().UseDefinition(definition_.toStdString(), false);
        fixture_->Open(log);
        decoded = RecordTexts();

        ArchiveWindow& window = OpenArchiveWindow();
        QTableView& table = *window.PassTable();
        int row = 0;
        while (Cell(table, row, PassTableModel::Log) != QFileInfo(log).fileName()) {
            ++row;
        }
        fixture_->Open(logs_[20]);  // something else in view first
        table.scrollTo(table.model()->index(row, 0));
        const QPoint cell = table.visualRect(table.model()->index(row, 0)).center();
        // A double-click is a click and a second press of the same cell.
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(fixture_->Window().CurrentLog(), QFileInfo(log).absoluteFilePath().toStdString());
        QCOMPARE(RecordTexts(), decoded);
        QCOMPARE(fixture_->Store().RecordCount, kRecordsPerPass);
    }

    // Keep Passes in Archive: every decode goes into the archive once, and
    // none while it is off.
    void keepSettingStoresDecodesOnce()
    {
        const std::string kept = scratch_.filePath("kept.sqlite").toStdString();
        Form1& form = fixture_->Window();
        form.UseArchive(kept);
        QAction* keep = WindowProbe(form).Action("MnuKeepPasses");
        QVERIFY(keep->isChecked());
        fixture_->Open(logs_[0]);
        fixture_->Open(logs_[0]);
        form.WaitForArchive();
        QCOMPARE(OpenPassArchive(kept, true)->Passes({}).size(), std::size_t{1});
        keep->trigger();
        QVERIFY(!form.KeepsPasses());
        fixture_->Open(logs_[1]);
        form.WaitForArchive();
        QCOMPARE(OpenPassArchive(kept, true)->Passes({}).size(), std::size_t{1});
        // The choice is kept for the next start.
        WindowFixture next(UserSettings::Kept);
        QVERIFY(!next.Window().KeepsPasses());
    }

    // An archive that cannot be read is said, in the window's words, and
    // the window goes on.
    void unusableArchivesAreSaid()
    {
        const QString text = WriteText(scratch_.filePath("notes.sqlite"), QByteArray(5000, 'x'));
        struct Case {
            std::string location;
            const char* words;
        };
        for (const Case& c : {Case{text.toStdString(), "is not a Corvane archive"},
                              Case{"/nonexistent/folder/archive.sqlite", "cannot be opened"},
                              Case{"postgresql://me:secret@localhost/x", "names a password"}}) {
            fixture_->Window().UseArchive(c.location);
            ArchiveWindow& window = OpenArchiveWindow();
            QVERIFY2(window.Problem().contains(c.words), qPrintable(window.Problem()));
            QVERIFY(!window.Problem().contains("secret"));
            QCOMPARE(window.PassTable()->model()->rowCount(), 0);
            window.close();
            QVERIFY(!fixture_->Window().OpenPassFromArchive(1));
        }
        fixture_->Open(logs_[2]);
        QCOMPARE(fixture_->Store().RecordCount, kRecordsPerPass);
    }

    void trendExportsPicturesAndTable()
    {
        ArchiveWindow& window = OpenArchiveWindow();
        for (const QString suffix : {"png", "svg", "pdf", "csv"}) {
            const QString path = scratch_.filePath("trend." + suffix);
            window.SetExportChooser([&](QWidget*, const QString&) { return path; });
            QTest::mouseClick(window.findChild<QPushButton*>("TrendExport"), Qt::LeftButton);
            QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
        }
        const QByteArray csv = ReadFile(scratch_.filePath("trend.csv"));
        QVERIFY(csv.startsWith("bucket,bucketing,series,count,min,mean,max,yellow,red,unit\r\n"));
        QCOMPARE(csv.count("\r\n"),
                 static_cast<qsizetype>(window.Trend()->ShownBuckets(0).size() + 1));
    }

private:
    ArchiveWindow& OpenArchiveWindow()
    {
        WindowProbe(fixture_->Window()).Action("MenuFileArchive")->trigger();
        ArchiveWindow* window = fixture_->Window().Archive();
        if (window == nullptr) {
            qFatal("no Archive window");
        }
        return *window;
    }

    // Every record's value boxes, EDAC, timestamp, hex line and lamps as shown.
    std::vector<std::vector<QString>> RecordTexts()
    {
        Form1& form = fixture_->Window();
        WindowProbe probe(form);
        std::vector<std::vector<QString>> texts;
        for (int r = 1; r <= fixture_->Store().RecordCount; ++r) {
            form.GoToRecord(r);
            std::vector<QString> record{probe.EdacText(), probe.TimestampText(),
                                        probe.HexLineText(), probe.PositionText()};
            for (int c = 0; c < kChannelCount; ++c) {
                record.push_back(probe.ValueText(c));
            }
            for (int byte = 1; byte <= 2; ++byte) {
                for (int lamp = 0; lamp < kStatusLampCount; ++lamp) {
                    record.push_back(probe.LampColour(byte, lamp).name());
                }
            }
            texts.push_back(record);
        }
        return texts;
    }

    QTemporaryDir scratch_;
    QString definition_;
    std::string archive_;
    std::vector<QString> logs_;
    std::unique_ptr<WindowFixture> fixture_;
};

}  // namespace corvane::test

QTEST_MAIN(corvane::test::ArchiveWindowTest)
#include "archive_window_test.moc"
