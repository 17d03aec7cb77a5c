#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a Debian machine, builds Corvane and runs every test: the unit,
# output, batch-command and window suites, the checks of the Debian package,
# the same suites under AddressSanitizer and UndefinedBehaviorSanitizer,
# valgrind over the batch command, and a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup-debian.sh

# A locale with a decimal comma, for the tests of the locale's separator.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "no de_DE.UTF-8 locale: the decimal-comma tests will be skipped"
fi

# Every source carries its licence line.
bash tools/spdx_headers.sh

jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs") | tee "$logs/ctest.log"

# The Debian package: built with CPack from the build above, its contents,
# desktop entry, metadata, file type and lintian checked, and its programs
# run from a temporary root.
bash tools/check_package.sh build

# The same suites, window included, under the sanitizers; valgrind over the
# batch command.
CORVANE_BUILD_UI=ON QT_QPA_PLATFORM=offscreen bash tools/check_sanitizers.sh | tee "$logs/sanitizers.log"

# A bounded fuzzing run of the decode run and of the KISS reader.
bash fuzz/run_fuzz.sh 60

# One closing line over every ctest run above.
passed=0
failed=0
for log in "$logs"/*.log; do
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1) || continue
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done
echo "corvane: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
