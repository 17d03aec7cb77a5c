#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speed and size of the pass archive on a year of passes.

Makes 730 pass logs the size of the example log (two a day for a year: the
example log with its timestamps moved to each pass's day and hour), then
times, alternately, `corvane-decode --no-tlm --json` of all of them in one
command and their import into a fresh archive (`corvane-decode --no-tlm
--archive=FILE`, what `corvane-archive import` does), and prints the median
ratio; then the median time of `corvane-archive trend --channel 2 --by day`
over the year and of `corvane-archive samples --channel 2 --pass ID`, and the
archive's bytes per stored reading (samples and EDAC counts).

With --window, it then times the Archive window on that archive
(corvane-archive-window-bench: opening it, a zoom step of the trend,
opening a pass).

Usage: python3 bench/bench_archive.py [--build build] [--runs 5] [--window]
"""
import argparse
import datetime
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
EXAMPLE = ROOT / "examples" / "example.kss"
PASSES = 730
TIMESTAMP = re.compile(rb"Time (\d{4}-\d\d-\d\d) (\d\d):(\d\d:\d\d) UTC")
QUERY_RUNS = 21


def make_logs(folder: Path) -> list:
    example = EXAMPLE.read_bytes()
    start = datetime.date(2025, 1, 1)
    logs = []
    for k in range(PASSES):
        day = (start + datetime.timedelta(days=k // 2)).isoformat().encode()
        shift = 12 * (k % 2)

        def moved(match, day=day, shift=shift):
            hour = (int(match.group(2)) + shift) % 24
            return b"Time " + day + b" %02d:" % hour + match.group(3) + b" UTC"

        log = folder / f"pass-{k:03d}.kss"
        log.write_bytes(TIMESTAMP.sub(moved, example))
        logs.append(str(log))
    return logs


def timed(command, env=None) -> float:
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    return time.perf_counter() - start


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--window", action="store_true",
                        help="also time the Archive window on the year of passes")
    args = parser.parse_args()
    decoder = Path(args.build) / "cli" / "corvane-decode"
    archiver = Path(args.build) / "cli" / "corvane-archive"
    if not decoder.exists():
        sys.exit(f"{decoder} not found: build the project first")
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch)
        logs = make_logs(folder)
        archive = folder / "archive.sqlite"
        decode = [str(decoder), "--no-tlm", "--json", *logs]
        ratios = []
        decode_times = []
        import_times = []
        for _ in range(args.runs):
            for leftover in folder.glob("archive.sqlite*"):
                leftover.unlink()
            decode_times.append(timed(decode))
            import_times.append(timed([str(decoder), "--no-tlm", f"--archive={archive}", *logs]))
            ratios.append(import_times[-1] / decode_times[-1])
        print(f"{PASSES} passes of {EXAMPLE.stat().st_size} bytes, {args.runs} alternating runs")
        print(f"  decode --json  median {statistics.median(decode_times) * 1000:8.1f} ms")
        print(f"  import         median {statistics.median(import_times) * 1000:8.1f} ms")
        print(f"  import / decode: median ratio {statistics.median(ratios):.2f} "
              f"(from {min(ratios):.2f} to {max(ratios):.2f})")
        readings = int(subprocess.run(
            ["sqlite3", str(archive),
             "SELECT (SELECT count(*) FROM samples) + (SELECT count(*) FROM status_records)"],
            check=True, capture_output=True, text=True).stdout)
        size = archive.stat().st_size
        print(f"  archive {size / 1e6:.2f} MB, {readings} readings: "
              f"{size / readings:.1f} bytes per reading")
        if not archiver.exists():
            print(f"  {archiver} not found: no query timings")
            return
        env = dict(os.environ, CORVANE_ARCHIVE=str(archive))
        trend = [timed([str(archiver), "trend", "--channel", "2", "--by", "day"], env)
                 for _ in range(QUERY_RUNS)]
        samples = [timed([str(archiver), "samples", "--channel", "2", "--pass", "365"], env)
                   for _ in range(QUERY_RUNS)]
        start = [timed([str(archiver), "--version"], env) for _ in range(QUERY_RUNS)]
        print(f"  trend --by day, a year: median {statistics.median(trend) * 1000:.1f} ms "
              f"(the program's start alone: {statistics.median(start) * 1000:.1f} ms)")
        print(f"  samples --pass:         median {statistics.median(samples) * 1000:.1f} ms")
        if args.window:
            window = Path(args.build) / "bench" / "ui" / "corvane-archive-window-bench"
            subprocess.run([str(window), str(archive)], check=True,
                           env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))


if __name__ == "__main__":
    main()
