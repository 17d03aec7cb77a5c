#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the whole test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then valgrind's memcheck on corvane-decode over
# the example log (valgrind needs a build without the sanitizers).
#
#   tools/check_sanitizers.sh
#
# Build folders: $CORVANE_ASAN_BUILD (default build-asan) and
# $CORVANE_VALGRIND_BUILD (default build-valgrind) in the checkout. The
# window is left out unless CORVANE_BUILD_UI=ON is set. Exit status 0 when
# both checks are clean.
set -eu

# Ninja when it is there, else CMake's default generator.
generator=
if command -v ninja >/dev/null 2>&1; then generator="-G Ninja"; fi

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
asan_build=${CORVANE_ASAN_BUILD:-$source_dir/build-asan}
valgrind_build=${CORVANE_VALGRIND_BUILD:-$source_dir/build-valgrind}
ui=${CORVANE_BUILD_UI:-OFF}
jobs=$(nproc)

echo "== test suite under ASan and UBSan ($asan_build)"
cmake -S "$source_dir" -B "$asan_build" $generator -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANE_SANITIZE=ON -DCORVANE_BUILD_UI="$ui" >/dev/null
cmake --build "$asan_build" -j "$jobs"
# Every report is fatal; leaks count as failures.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$asan_build" --output-on-failure -j "$jobs"

echo "== valgrind memcheck on corvane-decode ($valgrind_build)"
cmake -S "$source_dir" -B "$valgrind_build" $generator -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANE_BUILD_UI=OFF -DCORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$valgrind_build" -j "$jobs" --target corvane-decode

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir/examples/example.kss" "$work/example.kss"
# A log that ends inside a frame, with a stray escape, after a too-long
# frame's worth of noise: the failure paths of the run under memcheck too.
printf '\300\000\002\100\300\333\300\011\360stamp\300\000\003' >"$work/cut.kss"
{ printf '\300'; head -c 600 /dev/zero | tr '\000' 'U'; } >"$work/long.kss"

memcheck() {
    valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
        --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
        --track-origins=yes --quiet "$@"
}
# Writes the TLM and summary files beside the copy: exit status 0 expected.
if ! memcheck "$valgrind_build/cli/corvane-decode" "$work/example.kss" >/dev/null; then
    echo "valgrind memcheck found a fault (or the example did not decode)" >&2
    exit 1
fi
# --json with the frame list and the capture file over failing logs too (a
# cut-off frame, a too-long frame, a missing log): exit status 1 by design, 99
# only when memcheck saw a fault.
status=0
memcheck "$valgrind_build/cli/corvane-decode" --json --frames --pcap "$work/frames.pcap" \
    "$work/example.kss" "$work/cut.kss" "$work/long.kss" "$work/missing.kss" \
    >/dev/null 2>"$work/err" || status=$?
if [ "$status" -ne 1 ]; then
    cat "$work/err"
    echo "valgrind memcheck found a fault (status $status)" >&2
    exit 1
fi
# A live session on standard input, over a log with a cut-off frame, a stray
# escape and a too-long frame: the recording and its files are written.
mkdir "$work/live"
if ! cat "$work/example.kss" "$work/cut.kss" "$work/long.kss" "$work/example.kss" |
    memcheck "$valgrind_build/cli/corvane-decode" --live - --json --record-dir "$work/live" \
        >/dev/null; then
    echo "valgrind memcheck found a fault in a live session" >&2
    exit 1
fi
echo "valgrind memcheck: no leak, no invalid access"
