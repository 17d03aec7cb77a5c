#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and fuzzes each for SECONDS.
#
#   fuzz/run_fuzz.sh SECONDS [TARGET...]
#
# Targets: decode_run_fuzzer (the whole decode run and its output files),
# kiss_reader_fuzzer (the KISS reader fed in random blocks against a
# byte-at-a-time model) and definition_fuzzer (the definition file reader);
# all by default, side by side when there are two or more cores. The corpus
# grows in $BUILD/corpus/TARGET and is kept from one run to the next;
# crashes are written to $BUILD/artifacts/. The log targets' seeds are
# fuzz/seeds, the example logs and, when present, the real receive logs
# beside the checkout; the definition reader's are fuzz/definition_seeds
# and the shipped definitions. Exit status 0 when no target found a fault.
set -eu

# Ninja when it is there, else CMake's default generator.
generator=
if command -v ninja >/dev/null 2>&1; then generator="-G Ninja"; fi

if [ $# -lt 1 ]; then
    echo "usage: $0 SECONDS [TARGET...]" >&2
    exit 2
fi
seconds=$1
shift
targets=${*:-decode_run_fuzzer kiss_reader_fuzzer definition_fuzzer}

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build=${CORVANE_FUZZ_BUILD:-$source_dir/build-fuzz}
real_logs=${CORVANE_REAL_LOGS:-$source_dir/../shared/testdata/real}

CXX=${CXX:-clang++} cmake -S "$source_dir" -B "$build" $generator -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANE_FUZZ=ON -DCORVANE_BUILD_UI=OFF -DCORVANE_BUILD_TESTS=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" --target $targets

mkdir -p "$build/artifacts" "$build/fuzz-tmp"
log_seed_dirs="$here/seeds"
[ -d "$source_dir/examples" ] && log_seed_dirs="$log_seed_dirs $source_dir/examples"
[ -d "$real_logs" ] && log_seed_dirs="$log_seed_dirs $real_logs"

run_target() {
    target=$1
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    case $target in
        definition_fuzzer)
            seed_dirs="$here/definition_seeds $source_dir/definitions"
            dictionary="$here/definition_dictionary.txt"
            ;;
        *)
            seed_dirs=$log_seed_dirs
            dictionary="$here/dictionary.txt"
            ;;
    esac
    # Whole real logs first, at full length: the fuzzing below cuts inputs
    # to -max_len.
    # shellcheck disable=SC2086
    CORVANE_FUZZ_TMP="$build/fuzz-tmp" "$build/fuzz/$target" -runs=0 $(find $seed_dirs -type f) \
        >"$build/$target.log" 2>&1
    # shellcheck disable=SC2086
    CORVANE_FUZZ_TMP="$build/fuzz-tmp" "$build/fuzz/$target" "$corpus" $seed_dirs \
        -dict="$dictionary" -max_len=8192 -timeout=20 -rss_limit_mb=2048 \
        -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" >>"$build/$target.log" 2>&1
}

status=0
pids=""
if [ "$(nproc)" -ge 2 ]; then
    for target in $targets; do
        run_target "$target" &
        pids="$pids $!"
    done
    for pid in $pids; do
        wait "$pid" || status=1
    done
else
    for target in $targets; do
        run_target "$target" || status=1
    done
fi

for target in $targets; do
    echo "== $target"
    grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY|broken:)" \
        "$build/$target.log" || true
    echo
done
if [ $status -ne 0 ]; then
    echo "fuzzing found a fault: see $build/*.log and $build/artifacts/" >&2
fi
exit $status
