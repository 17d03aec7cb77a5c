#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the small seed logs of the fuzz corpus into fuzz/seeds/.

Each seed is a hand-made fixture that reaches one part of the decoder, so the
fuzzer starts from every frame kind and every escape rule instead of having
to find them. Seeds for the reader target carry four leading bytes that pick
the block splits."""

import pathlib

FEND, FESC, TFEND, TFESC = 0xC0, 0xDB, 0xDC, 0xDD


def call(text, ssid_byte):
    return bytes(ord(c) << 1 for c in text) + bytes([ssid_byte])


def frame(content):
    return bytes([FEND]) + bytes(content) + bytes([FEND])


def timestamp(text):
    return frame(b"\x09" + call("QX7ZB ", 0x60) + call("CQ    ", 0x61) + b"\x03\xf0" + text)


def status(edac=300, s1=0x81, s2=0x05, source_ssid=0x61):
    return frame(b"\x00" + call("MBLCTL", 0x60) + call("PACSAT", source_ssid) +
                 b"\x03\xf0" + bytes([edac >> 8, edac & 0xFF, s1, s2]))


def data(channel, raw):
    return frame(bytes([0x00, channel, raw]))


STAMP = b"2008-03-28 12:34:56.789 UTC"

SEEDS = {
    "short_pass.kss": timestamp(STAMP) + status() + data(2, 100),
    "all_channels.kss": timestamp(STAMP) + b"".join(data(c, 17 * c + 3) for c in range(8)) * 2,
    "escapes.kss": frame(b"\x00\xdb\xdc\x05") + frame(b"\x00\xdd") + frame(b"\xdb\x41\xdc\xdb") +
    frame(b"\x00\x02\xdb\xdd"),
    "cut_off_data.kss": status() + bytes([FEND, 0x00, 0x02, 0x40]),
    "cut_off_first.kss": bytes([FEND, 0x00, 0x03, 0x80]),
    "stale_status.kss": status() + bytes([FEND, FEND]) + bytes([FEND, FEND]),
    "frame_511.kss": frame(b"\x07" + b"\x55" * 510),
    "frame_512.kss": frame(b"\x07" + b"\x55" * 511),
    "pending_escape.kss": frame(b"\x07\xdb") + frame(b"\xdc\x01"),
    "timestamp_controls.kss": timestamp(b"\r\n\x00,\"\xff\x81" * 20) + data(1, 200),
    "timestamp_f0_at_end.kss": frame(b"\x01\x02\xf0\x04") + bytes([FEND, 0x09, 0x07]),
    "ssids.kss": status(source_ssid=0x63) + status(source_ssid=0xE1) + status(),
    "noise_between.kss": status() + b"TNC start-up text\r\n\xdb\xdd" + data(4, 255),
    "repeat_data.kss": b"REPEAT" + data(3, 128),
    "repeat_status_data.kss": b"REPEAT" + status() + data(5, 9),
    "repeat_timestamp.kss": b"REPEAT" + frame(b"\x09\xf0T"),
}


def main():
    out = pathlib.Path(__file__).resolve().parent / "seeds"
    out.mkdir(exist_ok=True)
    for name, content in SEEDS.items():
        (out / name).write_bytes(content)
        # The reader target reads four split-choosing bytes first.
        (out / ("split_" + name)).write_bytes(b"\x01\x02\x03\x04" + content)


if __name__ == "__main__":
    main()
