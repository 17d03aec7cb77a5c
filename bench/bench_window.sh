#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed figures of the main window against the batch command.
#
# usage: bench/bench_window.sh [BUILD_DIR] [ROUNDS]
#
# For the generated pass-200 and dense-200 logs (made with
# ../shared/bench/genlog.py into $CORVANE_BENCH_DIR, default /tmp, when
# missing): the real window offscreen decoding the log with "Write TLM File"
# off, and `corvane-decode --no-tlm` on the same log, alternating. Prints the
# median of the pairwise ratios of whole-process times (the window's process
# includes starting Qt) and of the window's decode time alone against the
# batch process, the longest gap between two event-processing passes, and
# peak memory; then the time to chart 32767 samples of one channel.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
rounds="${2:-5}"
bench_dir="${CORVANE_BENCH_DIR:-/tmp}"
genlog="$here/../shared/bench/genlog.py"
window="$build/bench/ui/corvane-window-bench"
batch="$build/cli/corvane-decode"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

for tool in "$window" "$batch"; do
    [[ -x "$tool" ]] || { echo "missing $tool: build $build first" >&2; exit 1; }
done

now_ns() { date +%s%N; }

for profile in pass dense; do
    log="$bench_dir/$profile-200.kss"
    if [[ ! -f "$log" ]]; then
        echo "generating $log" >&2
        python3 "$genlog" --mb 200 --seed 1 --profile "$profile" -o "$log.part"
        mv "$log.part" "$log"
    fi
    cat "$log" >/dev/null  # into the page cache before the first round
    results=""
    for ((round = 1; round <= rounds; round++)); do
        start=$(now_ns)
        figures=$("$window" decode "$log" 2>/dev/null)
        window_ns=$(($(now_ns) - start))
        start=$(now_ns)
        "$batch" --no-tlm "$log" >/dev/null
        batch_ns=$(($(now_ns) - start))
        results+="$window_ns $batch_ns $figures"$'\n'
    done
    printf '%s' "$results" | python3 -c '
import statistics, sys
profile = sys.argv[1]
rows = []
for line in sys.stdin:
    fields = line.split()
    window_ns, batch_ns = int(fields[0]), int(fields[1])
    figures = dict(f.split("=") for f in fields[2:])
    rows.append((window_ns, batch_ns, figures))
whole = statistics.median(w / b for w, b, _ in rows)
decode = statistics.median(float(f["decode_ms"]) * 1e6 / b for _, b, f in rows)
gap = max(float(f["longest_gap_ms"]) for _, _, f in rows)
rss = max(float(f["peak_rss_mib"]) for _, _, f in rows)
batch_ms = statistics.median(b / 1e6 for _, b, _ in rows)
print(f"{profile}-200: window/batch median ratio {whole:.2f} (whole process), "
      f"{decode:.2f} (decode only); batch {batch_ms:.0f} ms; "
      f"longest event gap {gap:.1f} ms; window peak RSS {rss:.1f} MiB; "
      f"{len(rows)} rounds")
' "$profile"
done

"$window" chart 2>/dev/null | sed 's/^/chart 32767 samples: /'
