#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that every folder includes only from itself and the folders it
builds on, and that the core (all but ui/) includes nothing of Qt.

What each folder builds on, bottom up:

    model                 nothing
    decode, output, io    model, and not one another
    runs                  model, decode, output, io
    cli, ui               every folder of the core, and not one another

Exit status 0 when every include keeps to that, 1 otherwise."""
import pathlib
import re
import sys

CORE = ["model", "decode", "output", "io", "runs"]
FRONT_ENDS = ["cli", "ui"]
BUILDS_ON = {
    "model": set(),
    "decode": {"model"},
    "output": {"model"},
    "io": {"model"},
    "runs": {"model", "decode", "output", "io"},
    "cli": set(CORE),
    "ui": set(CORE),
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def builds_on_text(folder):
    below = sorted(BUILDS_ON[folder])
    return ", ".join(f"{name}/" for name in below) if below else "nothing"


def violations(root):
    found = []
    for folder, allowed in BUILDS_ON.items():
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES:
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                bracket, name = match.groups()
                where = f"{path.relative_to(root)}:{number}"
                top = name.split("/")[0]
                if (bracket == '"' and "/" in name and top in BUILDS_ON and top != folder
                        and top not in allowed):
                    found.append(f"{where}: {folder}/ includes {name}; it builds on "
                                 f"{builds_on_text(folder)}")
                if folder != "ui" and bracket == "<" and re.match(r"Q[A-Za-z]*($|/)", name):
                    found.append(f"{where}: the core includes Qt ({name})")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = violations(root)
    for line in found:
        print(line)
    print(f"layers: {len(found)} violation(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
