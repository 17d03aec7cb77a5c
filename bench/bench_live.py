#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speed of corvane-decode --live against a KISS server on 127.0.0.1.

Three figures:
  latency     a status frame every 20 ms; the time from its send to its
              record line on the command's standard output (median, 99th
              percentile, largest)
  throughput  a stream sent as fast as the command reads it, and one paced
              at 10 MB/s, each printed as text and as JSON (--json): megabytes
              per second kept up with, megabytes per CPU second (the figure
              that holds on a busy machine), the resident memory sampled every
              half second (smallest, largest) and the peak the kernel counted;
              a table puts the text and JSON figures side by side at the end
  idle        a connection that sends nothing for a while: CPU seconds used

Usage: python3 bench/bench_live.py [--build build] [--mb 200] [--frames 300]
                                   [--outputs text json]
                                   [--measure latency throughput idle]
"""
import argparse
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

sys.path.insert(0, str(ROOT / "tools"))
from make_example_log import data, status, ui_frame  # noqa: E402  (the example log's frame builders)


def telemetry_block() -> bytes:
    """A status frame and one data frame per channel, as a pass brings them."""
    return status(300, 0x81, 0x05) + b"".join(data(channel, 0x80) for channel in range(7))


def traffic_block() -> bytes:
    """Frames of other stations: decoded and counted, no records."""
    return ui_frame(0x00, "APRS", 0, "QX7ZB", 0, 0xF0, b"!4237.14N/07120.83W# other traffic on the channel" * 2)


class Server:
    """Listens on 127.0.0.1 and a free port; `serve` runs on the accepted connection."""

    def __init__(self, serve):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.serve = serve
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        connection, _ = self.listener.accept()
        with connection:
            self.serve(connection)

    def close(self):
        self.listener.close()


def start_decode(build: Path, port: int, record_dir: str, extra, stdout):
    command = [str(build / "cli" / "corvane-decode"), "--live", f"tcp:127.0.0.1:{port}", "--no-tlm",
               "--record-dir", record_dir, *extra]
    return subprocess.Popen(command, stdout=stdout, stderr=subprocess.DEVNULL)


def rss_mib(pid: int) -> float:
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def sample_rss(pid: int, samples, finished: threading.Event):
    """The resident memory every half second until the process has ended."""
    while not finished.wait(0.5):
        try:
            samples.append(rss_mib(pid))
        except OSError:  # gone already
            break


def cpu_seconds(pid: int) -> float:
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def latency(build: Path, record_dir: str, frames: int):
    sent = {}

    def serve(connection):
        time.sleep(0.5)
        for n in range(1, frames + 1):
            sent[n] = time.perf_counter()
            connection.sendall(status(n, 0x81, 0x05))
            time.sleep(0.02)
        time.sleep(0.5)

    server = Server(serve)
    process = start_decode(build, server.port, record_dir, ["--json", "--idle", "2"], subprocess.PIPE)
    delays = []
    for line in process.stdout:
        arrived = time.perf_counter()
        if line.startswith(b'{"record"'):
            edac = int(line.split(b'"edac":')[1].split(b",")[0])
            delays.append((arrived - sent[edac]) * 1000.0)
    process.wait()
    server.close()
    delays.sort()
    print(f"latency: {len(delays)} frames, median {statistics.median(delays):.2f} ms, "
          f"99th percentile {delays[int(len(delays) * 0.99) - 1]:.2f} ms, largest {delays[-1]:.2f} ms")


OUTPUT_ARGUMENTS = {"text": [], "json": ["--json"]}


def throughput(build: Path, record_dir: str, name: str, block: bytes, megabytes: int, rate_mb_s, output: str):
    chunk = block * max(1, 65536 // len(block))
    total = megabytes * 1024 * 1024
    done = {}

    def serve(connection):
        start = time.perf_counter()
        sent = 0
        while sent < total:
            connection.sendall(chunk)
            sent += len(chunk)
            if rate_mb_s:
                ahead = sent / (rate_mb_s * 1024 * 1024) - (time.perf_counter() - start)
                if ahead > 0:
                    time.sleep(ahead)
        done["sent"] = sent
        done["start"] = start

    server = Server(serve)
    with open(os.devnull, "wb") as null:
        process = start_decode(build, server.port, record_dir, ["--idle", "1", *OUTPUT_ARGUMENTS[output]], null)
        samples = []
        finished = threading.Event()
        sampler = threading.Thread(target=sample_rss, args=(process.pid, samples, finished), daemon=True)
        sampler.start()
        # Waited for here, not between samples: the end is timed to the moment.
        _, _, usage = os.wait4(process.pid, 0)
        ended = time.perf_counter() - 1.0  # less the idle second that ends the session
        finished.set()
        sampler.join()
    server.close()
    seconds = ended - done["start"]
    pace = f"paced at {rate_mb_s} MB/s" if rate_mb_s else "as fast as read"
    samples = [sample for sample in samples if sample > 0] or [0.0]
    cpu = usage.ru_utime + usage.ru_stime
    megabytes_sent = done["sent"] / 1048576
    peak_mib = usage.ru_maxrss / 1024.0  # Linux counts it in KiB
    print(f"throughput ({name}, {pace}, {output}): {megabytes_sent:.0f} MB in {seconds:.2f} s = "
          f"{megabytes_sent / seconds:.1f} MB/s; {cpu:.2f} CPU seconds = "
          f"{megabytes_sent / cpu:.1f} MB per CPU second; resident memory {min(samples):.1f} .. "
          f"{max(samples):.1f} MiB over {len(samples)} samples, peak {peak_mib:.1f} MiB")
    for recording in Path(record_dir).glob("corvane-*"):
        recording.unlink()
    return megabytes_sent / seconds, megabytes_sent / cpu, peak_mib


def print_side_by_side(figures, outputs):
    """One row per stream, the outputs' figures beside each other."""
    header = "| stream | " + " | ".join(f"{output} MB/s | {output} MB/CPU-s | {output} peak RSS MiB"
                                         for output in outputs) + " |"
    print(header)
    print("|---" * (1 + 3 * len(outputs)) + "|")
    for stream, by_output in figures.items():
        cells = " | ".join(f"{rate:.1f} | {per_cpu:.1f} | {peak:.1f}"
                           for rate, per_cpu, peak in (by_output[output] for output in outputs))
        print(f"| {stream} | {cells} |")


def idle(build: Path, record_dir: str, seconds: float):
    server = Server(lambda connection: time.sleep(seconds + 2))
    process = start_decode(build, server.port, record_dir, [], subprocess.DEVNULL)
    time.sleep(1.0)
    before = cpu_seconds(process.pid)
    time.sleep(seconds)
    used = cpu_seconds(process.pid) - before
    stop(process)
    server.close()
    print(f"idle: {used:.3f} CPU seconds in {seconds:.0f} s of an open connection without bytes")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--mb", type=int, default=200)
    parser.add_argument("--frames", type=int, default=300)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--outputs", nargs="+", choices=list(OUTPUT_ARGUMENTS), default=list(OUTPUT_ARGUMENTS),
                        help="what the throughput runs print (default: both, side by side)")
    parser.add_argument("--measure", nargs="+", choices=["latency", "throughput", "idle"],
                        default=["latency", "throughput", "idle"])
    arguments = parser.parse_args()
    build = Path(arguments.build)
    with tempfile.TemporaryDirectory() as record_dir:
        if "latency" in arguments.measure:
            latency(build, record_dir, arguments.frames)
        if "throughput" in arguments.measure:
            figures = {}
            for name, block in (("telemetry", telemetry_block()), ("other traffic", traffic_block())):
                for megabytes, rate in ((arguments.mb, None), (arguments.mb // 2, 10)):
                    stream = f"{name}, {megabytes} MB, " + (f"paced at {rate} MB/s" if rate else "as fast as read")
                    figures[stream] = {output: throughput(build, record_dir, name, block, megabytes, rate, output)
                                       for output in arguments.outputs}
            print_side_by_side(figures, arguments.outputs)
        if "idle" in arguments.measure:
            idle(build, record_dir, arguments.idle_seconds)


if __name__ == "__main__":
    main()
