#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Time and peak memory of the frame list and the capture file.
#
# usage: bench/bench_frames.sh [BUILD_DIR] [ROUNDS]
#
# For the generated pass-200 and dense-200 logs in /tmp/corvane-bench (made
# with ../shared/bench/genlog.py, seed 1, when missing) and a 20 MB head of
# each: `corvane-decode --no-tlm --json` (the log's object alone), `--frames`
# to /dev/null and `--pcap` to a scratch file, alternating. Prints per command
# the median wall time over ROUNDS, the peak resident memory and the frames
# per second; the same peak for the 20 MB head and the whole log shows the
# memory is flat.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
rounds="${2:-3}"
bench_dir=/tmp/corvane-bench
genlog="$here/../shared/bench/genlog.py"
decode="$build/cli/corvane-decode"
[[ -x "$decode" ]] || { echo "missing $decode: build $build first" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$bench_dir"

ensure_log() {
    local log="$bench_dir/$1-200.kss"
    if [[ ! -f "$log" ]]; then
        echo "generating $log ..." >&2
        python3 "$genlog" --mb 200 --seed 1 --profile "$1" -o "$log.part"
        mv "$log.part" "$log"
    fi
    echo "$log"
}

# Prints "seconds peak_kib" of one run.
measure() {
    /usr/bin/time -f "%e %M" -o "$scratch/time" "$decode" --no-tlm "$@" >/dev/null 2>&1 || true
    tail -n 1 "$scratch/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for profile in pass dense; do
    whole="$(ensure_log "$profile")"
    head -c 20000000 "$whole" >"$scratch/$profile-20.kss"
    for log in "$scratch/$profile-20.kss" "$whole"; do
        frames=$("$decode" --no-tlm --frames "$log" | grep -c '^{"frame"' || true)
        declare -A times=() peaks=()
        for ((round = 0; round < rounds; round++)); do
            for mode in json frames pcap; do
                case "$mode" in
                    json) read -r s kib < <(measure --json "$log") ;;
                    frames) read -r s kib < <(measure --frames "$log") ;;
                    pcap) read -r s kib < <(measure --pcap "$scratch/frames.pcap" "$log") ;;
                esac
                times[$mode]+="$s "
                peaks[$mode]=$kib
            done
        done
        echo "$(basename "$log"): $frames frames"
        for mode in json frames pcap; do
            s=$(tr ' ' '\n' <<<"${times[$mode]}" | grep . | median)
            printf '  --%-7s %7.2f s  %6.1f MiB  %6.2f M frames/s\n' "$mode" "$s" \
                "$(awk -v k="${peaks[$mode]}" 'BEGIN { print k / 1024 }')" \
                "$(awk -v f="$frames" -v s="$s" 'BEGIN { print f / s / 1e6 }')"
        done
        unset times peaks
    done
done
