#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes examples/example.kss: a short receive log of two PACSAT passes.

Each pass has a few broadcast frames from other PACSAT services, a noise
burst between frames, and telemetry bursts: a logger timestamp frame, one
boot-loader status frame (PACSAT -> MBLCTL) and one data frame for every
channel 0..6. Readings drift slowly; some land on 0xC0 and 0xDB so the log
carries KISS escapes. The output is the same on every run.

Usage: python3 tools/make_example_log.py [-o examples/example.kss]
"""
import argparse
import datetime
import random

FEND, FESC, TFEND, TFESC = 0xC0, 0xDB, 0xDC, 0xDD


def kiss_frame(content: bytes) -> bytes:
    escaped = content.replace(bytes([FESC]), bytes([FESC, TFESC]))
    escaped = escaped.replace(bytes([FEND]), bytes([FESC, TFEND]))
    return bytes([FEND]) + escaped + bytes([FEND])


def address(call: str, ssid: int, last: bool) -> bytes:
    shifted = bytes(ord(c) << 1 for c in call.ljust(6)[:6])
    return shifted + bytes([0x60 | (ssid << 1) | (1 if last else 0)])


def ui_frame(command: int, dest: str, dssid: int, src: str, sssid: int, pid: int, info: bytes) -> bytes:
    header = address(dest, dssid, False) + address(src, sssid, True)
    return kiss_frame(bytes([command]) + header + bytes([0x03, pid]) + info)


def timestamp(when: datetime.datetime) -> bytes:
    text = when.strftime("Time %Y-%m-%d %H:%M:%S UTC").encode("cp1252")
    return ui_frame(0x09, "TIME", 0, "QX7ZB", 0, 0xF0, text)


def status(edac: int, status1: int, status2: int) -> bytes:
    info = bytes([edac >> 8, edac & 0xFF, status1, status2])
    return ui_frame(0x00, "MBLCTL", 0, "PACSAT", 0, 0xF0, info)


def data(channel: int, raw: int) -> bytes:
    return kiss_frame(bytes([0x00, channel, raw]))


def broadcast(rng: random.Random) -> bytes:
    text = "PB: QX7ZB\\D K1ABC N0XYZ".encode("ascii")
    dest = rng.choice(["PBLIST", "QST", "BBSTAT"])
    return ui_frame(0x00, dest, 1 if dest == "QST" else 0, "PACSAT", 11, 0xF0, text)


# Typical raw readings per channel and how far they wander between bursts.
LEVELS = [(150, 3), (120, 6), (130, 2), (150, 8), (164, 1), (219, 2), (192, 2)]


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-o", "--output", default="examples/example.kss")
    out_path = parser.parse_args().output

    rng = random.Random(2008)
    log = bytearray(b"\r\ncmd:KISS ON\r\n")  # TNC start-up text before the first frame
    edac = 4711
    for start in (datetime.datetime(2008, 3, 28, 12, 34, 56), datetime.datetime(2008, 3, 28, 14, 15, 2)):
        when = start
        readings = [level for level, _ in LEVELS]
        for burst in range(12):
            log += broadcast(rng)
            if burst % 4 == 3:
                log += bytes(rng.randrange(256) for _ in range(9)).replace(bytes([FEND]), b"")
            log += timestamp(when)
            edac += rng.randrange(3)
            log += status(edac, rng.choice([0x40, 0x41, 0x45, 0xC5]), rng.choice([0x40, 0x48, 0x49]))
            for channel, (level, spread) in enumerate(LEVELS):
                drift = rng.randint(-spread, spread)
                readings[channel] = max(0, min(255, (readings[channel] + level) // 2 + drift))
                log += data(channel, readings[channel])
            when += datetime.timedelta(seconds=rng.randint(20, 40))
    with open(out_path, "wb") as out:
        out.write(log)


if __name__ == "__main__":
    main()
