#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that only the decoder writes the telemetry store: outside decode/
(and model/, where the store itself lives) no source assigns to a table or
counter of a store, empties it or adds a timestamp to it. Tests, which build
stores by hand, are not checked.

Exit status 0 when no writer is found, 1 otherwise."""
import pathlib
import re
import sys

CHECKED = ["output", "runs", "cli", "ui"]
FIELDS = (
    "Records|Channels|SampleTable|SampleTimestamp|ChannelSampleTimestamp|SampleCount|"
    "RecordCount|StatusFrameCount|TimeFrameCount|Timestamps|TimestampPool"
)
STORE = r"\b\w*[sS]tore\w*(?:\(\))?\s*(?:\.|->)\s*"
WRITES = [
    # store.Field = ..., store.Field[i] = ..., store.Field += ..., ++store.Field
    re.compile(STORE + rf"(?:{FIELDS})\b(?:\s*\[[^\]]*\])*\s*(?:[-+*/|&]?=(?!=)|\+\+|--)"),
    re.compile(r"(?:\+\+|--)\s*" + STORE + rf"(?:{FIELDS})\b"),
    re.compile(STORE + rf"(?:{FIELDS})\b(?:\s*\[[^\]]*\])*\s*\.\s*(?:fill|assign|clear|push_back|resize|append)\s*\("),
    re.compile(STORE + r"(?:ResetRun|AddTimestamp)\s*\("),
]
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def writers(root):
    found = []
    for folder in CHECKED:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES:
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                if any(pattern.search(line) for pattern in WRITES):
                    found.append(f"{path.relative_to(root)}:{number}: writes the store: {line.strip()}")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = writers(root)
    for line in found:
        print(line)
    print(f"store writers outside the decoder: {len(found)}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
