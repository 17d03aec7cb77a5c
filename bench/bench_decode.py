#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Decode speed and memory of corvane-decode against the kissmin yardstick.

Generates the pass-200 and dense-200 logs (seed 1) once, builds kissmin and
fendcount (the read limit) from the shared yardstick sources, then times
`kissmin LOG`, `fendcount LOG`, `corvane-decode --no-tlm LOG` and
`corvane-decode LOG` (with the TLM and summary files) and
`corvane-decode --no-tlm --definition LIMITS LOG` (red and yellow limits on
every channel and the EDAC count, persistence 2) alternately, and prints
per log the median of the pairwise ratios (of wall time, and of user plus
system time, which other jobs on a shared machine disturb less) and the peak
resident memory of each program.

Usage: python3 bench/bench_decode.py [--build build] [--runs 7] [--mb 200]
"""
import argparse
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SHARED_BENCH = ROOT.parent / "shared" / "bench"
CPU_TIME_RESOLUTION = 0.01

# The built-in calibrations with limits on every channel and the EDAC
# count, set inside the channels' ranges so the values cross them often.
LIMITS_DEFINITION = """name: Benchmark limits
channels:
  - {channel: 0, limits: {red_low: -1, yellow_low: -0.5, yellow_high: 0.5, red_high: 1, persistence: 2}}
  - {channel: 1, limits: {red_low: 0.05, yellow_low: 0.2, yellow_high: 2.0, red_high: 2.8, persistence: 2}}
  - {channel: 2, limits: {red_low: -30, yellow_low: -10, yellow_high: 60, red_high: 80, persistence: 2}}
  - {channel: 3, limits: {red_low: 0.2, yellow_low: 0.5, yellow_high: 4, red_high: 5.5, persistence: 2}}
  - {channel: 4, limits: {red_low: 1, yellow_low: 2, yellow_high: 6, red_high: 7, persistence: 2}}
  - {channel: 5, limits: {red_low: 1, yellow_low: 2, yellow_high: 8, red_high: 9, persistence: 2}}
  - {channel: 6, limits: {red_low: 1, yellow_low: 2, yellow_high: 10, red_high: 12, persistence: 2}}
edac:
  limits: {yellow_high: 100, red_high: 1000, persistence: 2}
"""


def run_once(command):
    """Wall time and CPU time (user plus system) in seconds and peak resident
    memory in MiB of one run.

    GNU time reports the peak memory: a child forked from this Python
    process would count the interpreter's pages before its exec."""
    with tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        completed = subprocess.run(["/usr/bin/time", "-f", "%x %M %U %S", "-o", report.name, *command],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        fields = report.read().split()[-4:]
        code, peak_kib = int(fields[0]), int(fields[1])
        cpu = float(fields[2]) + float(fields[3])
    if completed.returncode not in (0, 1) or code not in (0, 1):
        sys.exit(f"{command[0]} failed with exit status {code}")
    # GNU time counts in hundredths of a second: never divide by zero.
    return elapsed, max(cpu, CPU_TIME_RESOLUTION), peak_kib / 1024.0


def ensure_log(directory: Path, profile: str, mb: int) -> Path:
    log = directory / f"{profile}-{mb}.kss"
    if not log.exists():
        print(f"generating {log} ...", flush=True)
        partial = log.with_suffix(".part")
        subprocess.run([sys.executable, str(SHARED_BENCH / "genlog.py"), "--mb", str(mb), "--seed", "1",
                        "--profile", profile, "-o", str(partial)], check=True)
        partial.rename(log)
    return log


def build_yardstick(build: Path, name: str, source: str) -> Path:
    program = build / name
    subprocess.run(["cc", "-O2", "-o", str(program), str(SHARED_BENCH / source)], check=True)
    return program


def median_ratio(numerators, denominators):
    return statistics.median(n / d for n, d in zip(numerators, denominators))


def bench_log(log: Path, kissmin: Path, fendcount: Path, decoder: Path, limits: Path,
              runs: int) -> None:
    commands = {
        "kissmin": [str(kissmin), str(log)],
        "fendcount": [str(fendcount), str(log)],
        "no-tlm": [str(decoder), "--no-tlm", "--call-sign", "QX7ZB", str(log)],
        "tlm": [str(decoder), "--call-sign", "QX7ZB", str(log)],
        "limits": [str(decoder), "--no-tlm", "--call-sign", "QX7ZB", "--definition", str(limits),
                   str(log)],
    }
    for command in commands.values():  # warm the page cache
        run_once(command)
    times = {name: [] for name in commands}
    cpu = {name: [] for name in commands}
    memory = {name: 0.0 for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            elapsed, cpu_time, rss = run_once(command)
            times[name].append(elapsed)
            cpu[name].append(cpu_time)
            memory[name] = max(memory[name], rss)
    ratios = [d / k for d, k in zip(times["no-tlm"], times["kissmin"])]
    files = median_ratio(times["tlm"], times["no-tlm"])
    size_mb = log.stat().st_size / 1e6
    print(f"{log.name}: {size_mb:.0f} MB, {runs} alternating runs")
    for name in commands:
        median = statistics.median(times[name])
        print(f"  {name:8s} median {median * 1000:8.1f} ms  {size_mb / median:7.1f} MB/s  "
              f"peak RSS {memory[name]:6.1f} MiB")
    print(f"  corvane-decode --no-tlm / kissmin: median ratio {statistics.median(ratios):.3f} "
          f"(pairs from {min(ratios):.3f} to {max(ratios):.3f}), "
          f"CPU time {median_ratio(cpu['no-tlm'], cpu['kissmin']):.3f}")
    print(f"  kissmin / fendcount: median ratio {median_ratio(times['kissmin'], times['fendcount']):.2f}, "
          f"CPU time {median_ratio(cpu['kissmin'], cpu['fendcount']):.2f}")
    print(f"  corvane-decode --no-tlm / fendcount: median ratio "
          f"{median_ratio(times['no-tlm'], times['fendcount']):.2f}, "
          f"CPU time {median_ratio(cpu['no-tlm'], cpu['fendcount']):.2f}")
    print(f"  with TLM and summary files / --no-tlm: median ratio {files:.3f}")
    print(f"  with limits on every channel / built-in (both --no-tlm): median ratio "
          f"{median_ratio(times['limits'], times['no-tlm']):.3f}, "
          f"CPU time {median_ratio(cpu['limits'], cpu['no-tlm']):.3f}")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build"), help="build directory of corvane-decode")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--mb", type=int, default=200)
    parser.add_argument("--logs", default="/tmp/corvane-bench", help="where generated logs are kept")
    args = parser.parse_args()

    build = Path(args.build)
    decoder = build / "cli" / "corvane-decode"
    if not decoder.exists():
        sys.exit(f"{decoder} not found: build the project first")
    logs = Path(args.logs)
    logs.mkdir(parents=True, exist_ok=True)
    kissmin = build_yardstick(build, "kissmin", "kiss.c")
    fendcount = build_yardstick(build, "fendcount", "fendcount.c")
    limits = logs / "limits.yaml"
    limits.write_text(LIMITS_DEFINITION)
    for profile in ("pass", "dense"):
        bench_log(ensure_log(logs, profile, args.mb), kissmin, fendcount, decoder, limits, args.runs)


if __name__ == "__main__":
    main()
