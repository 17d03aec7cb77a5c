// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-archive-window-bench ARCHIVE: speed figures of the Archive window
// on an archive (bench/bench_archive.py --window runs it on a year of passes):
// opening the window (the passes read, the table filled, the trend of the
// first channel in every bucketing), a zoom step of the trend with its
// repaint, and opening a pass from the archive into the main window. Prints
// the best of several rounds of each, in milliseconds.
#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

#include "archive/pass_archive.h"
#include "bench_scratch.h"
#include "bench_timing.h"
#include "model/telemetry_store.h"
#include "ui/archive/archive_window.h"
#include "ui/archive/pass_table_model.h"
#include "ui/archive/trend_chart.h"
#include "ui_test_support.h"

namespace {

constexpr int kRounds = 7;
constexpr int kZoomSteps = 20;
// A wheel step of the chart zooms by this factor.
constexpr double kZoomFactor = 0.85;

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: corvane-archive-window-bench ARCHIVE\n", stderr);
        return 2;
    }
    const std::string archive = QFileInfo(argv[1]).absoluteFilePath().toStdString();
    QTemporaryDir scratch;
    corvane::bench::UseScratchSettings(scratch);
    static corvane::TelemetryStore store;
    corvane::Form1 form(store);
    form.show();
    form.UseArchive(archive);
    const std::size_t passes = corvane::OpenPassArchive(archive, true)->Passes({}).size();

    QAction* open = form.findChild<QAction*>("MenuFileArchive");
    const double opening = corvane::bench::BestOf(
        kRounds,
        [&] {
            if (form.Archive() != nullptr) {
                form.Archive()->close();
                QApplication::processEvents();
            }
        },
        [&] {
            open->trigger();
            QApplication::processEvents();
        });
    corvane::ArchiveWindow& window = *form.Archive();
    corvane::TrendChart& chart = *window.Trend();

    double zoomWorst = 0;
    const double zoomBest = corvane::bench::BestOf(
        kZoomSteps, [] {},
        [&] {
            QElapsedTimer step;
            step.start();
            chart.xAxis->scaleRange(kZoomFactor, chart.xAxis->range().center());
            chart.replot(QCustomPlot::rpImmediateRefresh);
            zoomWorst = std::max(zoomWorst, corvane::bench::ElapsedMs(step));
        });

    const qint64 middle = window.PassTable()
                              ->model()
                              ->index(static_cast<int>(passes / 2), 0)
                              .data(corvane::PassTableModel::kPassIdRole)
                              .value<qint64>();
    bool opened = true;
    const double openingPass = corvane::bench::BestOf(
        kRounds, [] {},
        [&] {
            opened = form.OpenPassFromArchive(middle) && opened;
            QApplication::processEvents();
        });
    if (!opened || store.RecordCount == 0) {
        std::fprintf(stderr, "corvane-archive-window-bench: pass %lld did not open\n",
                     static_cast<long long>(middle));
        return 1;
    }

    std::printf("archive window on %zu passes\n", passes);
    std::printf("  open the window:        best %.1f ms (goal under 300 ms)\n", opening);
    std::printf("  zoom step and repaint:  best %.1f ms, worst %.1f ms of %d (goal under 16 ms)\n",
                zoomBest, zoomWorst, kZoomSteps);
    std::printf("  open a pass:            best %.1f ms (goal under 100 ms)\n", openingPass);
    return 0;
}
