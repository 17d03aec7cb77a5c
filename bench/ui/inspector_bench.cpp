// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-inspector-bench: speed and memory figures of the frame inspector.
//
//   corvane-inspector-bench LOG [ROUNDS]
//
// Decodes LOG as the batch command does and builds its frame index as the
// inspector does when it opens after a run (best of ROUNDS each), then
// opens the inspector window on the index offscreen (after a first window,
// as the main window is in the program) and selects frames at its start,
// middle and end; then filters by a fact, by a call sign, and sorts by
// length. Prints name=value figures: times in milliseconds, index bytes per
// frame, peak memory. The inspector is open once it shows its first frame:
// open_vs_decode is (indexed decode + shown) / plain decode.
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "bench/ui/bench_timing.h"
#include "decode/frame_index.h"
#include "decode/telemetry_decoder.h"
#include "runs/decode_run.h"
#include "runs/frame_log.h"
#include "runs/run_host.h"
#include "ui/inspector/frame_inspector_window.h"
#include "ui/inspector/frame_table_model.h"

namespace {

using corvane::bench::BestOf;
using corvane::bench::ElapsedMs;

constexpr int kDefaultRounds = 3;

// A run as the batch command makes it: no files, no per-frame progress.
class QuietHost : public corvane::RunHost {
public:
    bool WriteTlm() const override { return false; }
    std::string CallSign() const override { return {}; }
    bool WantsFrameProgress() const override { return false; }
};

double PeakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Best time of `rounds` plain decodes of `log`.
double DecodeMs(corvane::TelemetryStore& store, const std::string& log, int rounds,
                std::uint64_t& frames)
{
    return BestOf(
        rounds, [] {},
        [&] {
            corvane::TelemetryDecoder decoder(store);
            QuietHost host;
            frames = corvane::DecodeLogFile(decoder, host, log).Counts.Frames;
        });
}

// Best time of `rounds` builds of the index from `log`, as the inspector
// builds it when it opens after a run.
double IndexMs(corvane::TelemetryStore& store, const std::string& log, corvane::FrameIndex& index,
               int rounds)
{
    return BestOf(
        rounds, [] {}, [&] { corvane::IndexLogFile(log, store, index); });
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvane-inspector-bench LOG [ROUNDS]\n");
        return 2;
    }
    const std::string log = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
    auto store = std::make_unique<corvane::TelemetryStore>();
    corvane::FrameIndex index;

    std::uint64_t frames = 0;
    const double plainMs = DecodeMs(*store, log, rounds, frames);
    const double indexedMs = IndexMs(*store, log, index, rounds);

    // The inspector opens from a window that is already shown: Qt's first
    // window (fonts, style) is not the inspector's cost.
    QTableView mainWindow;
    mainWindow.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    corvane::FrameInspectorWindow window(index, *store);
    window.SetLog(log);
    window.Reload();
    const double builtMs = ElapsedMs(clock);
    window.show();
    QApplication::processEvents();
    const double paintedMs = ElapsedMs(clock);
    window.SelectFrame(0);
    const double shownMs = ElapsedMs(clock);
    window.SelectFrame(index.Size() / 2);
    window.SelectFrame(index.Size() - 1);
    QApplication::processEvents();
    const double selectFarMs = ElapsedMs(clock) - shownMs;

    auto* verdict = window.findChild<QComboBox*>("VerdictFilter");
    auto* call = window.findChild<QLineEdit*>("CallSignFilter");
    auto* table = window.findChild<QTableView*>("FrameTable");
    clock.restart();
    verdict->setCurrentIndex(verdict->findText("data"));
    QApplication::processEvents();
    const double factFilterMs = ElapsedMs(clock);
    const int dataRows = table->model()->rowCount();
    verdict->setCurrentIndex(0);
    clock.restart();
    table->sortByColumn(static_cast<int>(corvane::FrameColumn::Length), Qt::DescendingOrder);
    QApplication::processEvents();
    const double sortMs = ElapsedMs(clock);
    table->sortByColumn(static_cast<int>(corvane::FrameColumn::Frame), Qt::AscendingOrder);
    clock.restart();
    call->setText("MBLCTL");
    emit call->editingFinished();
    QApplication::processEvents();
    const double callFilterMs = ElapsedMs(clock);
    const int callRows = table->model()->rowCount();

    std::printf(
        "frames=%llu decode_ms=%.0f decode_indexed_ms=%.0f built_ms=%.0f painted_ms=%.0f "
        "shown_ms=%.0f select_far_ms=%.0f "
        "open_vs_decode=%.2f index_bytes_per_frame=%.1f peak_rss_mib=%.0f "
        "fact_filter_ms=%.0f data_rows=%d sort_length_ms=%.0f call_filter_ms=%.0f "
        "call_rows=%d\n",
        static_cast<unsigned long long>(frames), plainMs, indexedMs, builtMs, paintedMs, shownMs,
        selectFarMs, (indexedMs + shownMs) / plainMs,
        static_cast<double>(index.MemoryBytes()) / static_cast<double>(index.Size()), PeakRssMiB(),
        factFilterMs, dataRows, sortMs, callFilterMs, callRows);
    return 0;
}
