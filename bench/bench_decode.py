#!/usr/bin/env python3
"""Decode speed and memory of corvane-decode against the kissmin yardstick.

Generates the pass-200 and dense-200 logs (seed 1) once, builds kissmin from
the shared yardstick source, then times `kissmin LOG`, `corvane-decode
--no-tlm LOG` and `corvane-decode LOG` (with the TLM and summary files)
alternately, and prints per log the median of the pairwise ratios and the
peak resident memory of each program.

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


def run_once(command):
    """Wall time in seconds and peak resident memory in MiB of one run.

    GNU time reports the peak memory: a child forked from this Python
    process would count the interpreter's pages before its exec."""
    with tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        completed = subprocess.run(["/usr/bin/time", "-f", "%x %M", "-o", report.name, *command],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        code, peak_kib = (int(field) for field in report.read().split()[-2:])
    if completed.returncode not in (0, 1) or code not in (0, 1):
        sys.exit(f"{command[0]} failed with exit status {code}")
    return elapsed, peak_kib / 1024.0


def ensure_log(directory: Path, profile: str, mb: int) -> Path:
    log = directory / f"{profile}-{mb}.kss"
    if not log.exists():
        print(f"generating {log} ...", flush=True)
        partial = log.with_suffix(".part")
        subprocess.run([sys.executable, str(SHARED_BENCH / "genlog.py"), "--mb", str(mb), "--seed", "1",
                        "--profile", profile, "-o", str(partial)], check=True)
        partial.rename(log)
    return log


def build_kissmin(build: Path) -> Path:
    kissmin = build / "kissmin"
    subprocess.run(["cc", "-O2", "-o", str(kissmin), str(SHARED_BENCH / "kiss.c")], check=True)
    return kissmin


def bench_log(log: Path, kissmin: Path, decoder: Path, runs: int) -> None:
    commands = {
        "kissmin": [str(kissmin), str(log)],
        "no-tlm": [str(decoder), "--no-tlm", "--call-sign", "QX7ZB", str(log)],
        "tlm": [str(decoder), "--call-sign", "QX7ZB", str(log)],
    }
    for command in commands.values():  # warm the page cache
        run_once(command)
    times = {name: [] for name in commands}
    memory = {name: 0.0 for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            elapsed, rss = run_once(command)
            times[name].append(elapsed)
            memory[name] = max(memory[name], rss)
    ratio = statistics.median(d / k for d, k in zip(times["no-tlm"], times["kissmin"]))
    files = statistics.median(t / d for t, d in zip(times["tlm"], times["no-tlm"]))
    size_mb = log.stat().st_size / 1e6
    print(f"{log.name}: {size_mb:.0f} MB, {runs} alternating runs")
    for name in commands:
        median = statistics.median(times[name])
        print(f"  {name:8s} median {median * 1000:8.1f} ms  {size_mb / median:7.1f} MB/s  "
              f"peak RSS {memory[name]:6.1f} MiB")
    print(f"  corvane-decode --no-tlm / kissmin: median ratio {ratio:.3f}")
    print(f"  with TLM and summary files / --no-tlm: median ratio {files:.3f}")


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
    kissmin = build_kissmin(build)
    for profile in ("pass", "dense"):
        bench_log(ensure_log(logs, profile, args.mb), kissmin, decoder, args.runs)


if __name__ == "__main__":
    main()
