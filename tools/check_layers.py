#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that every folder includes only from itself and the folders it
builds on, that the core (all but ui/) includes nothing of Qt, and that
only the main window's own files, the program's start and the window tests'
probe include the main window's header.

What each folder builds on, bottom up:

    model                             nothing
    decode, output, io, definition,   model, and not one another
    archive
    runs                              model, decode, output, io, definition,
                                      archive
    cli, ui                           every folder of the core, and not one another

and within ui/, its parts:

    ui/common                        the core
    ui/record, ui/chart, ui/dialogs  ui/common, and not one another
    ui/inspector                     ui/common, ui/record
    ui/live                          ui/common, ui/inspector
    ui/archive                       ui/common, ui/chart
    ui/window                        every part

Exit status 0 when every include keeps to that, 1 otherwise."""
import pathlib
import re
import sys

CORE = ["model", "decode", "output", "io", "definition", "archive", "runs"]
FRONT_ENDS = ["cli", "ui"]
BUILDS_ON = {
    "model": set(),
    "decode": {"model"},
    "output": {"model"},
    "io": {"model"},
    "definition": {"model"},
    "archive": {"model"},
    "runs": {"model", "decode", "output", "io", "definition", "archive"},
    "cli": set(CORE),
    "ui": set(CORE),
}
UI_PARTS_BUILD_ON = {
    "common": set(),
    "record": {"common"},
    "chart": {"common"},
    "dialogs": {"common"},
    "inspector": {"common", "record"},
    "live": {"common", "inspector"},
    "archive": {"common", "chart"},
    "window": {"common", "record", "chart", "dialogs", "inspector", "live", "archive"},
}
MAIN_WINDOW_HEADER = "ui/window/form1.h"
# Besides the main window's own files in ui/window: the probe the window
# tests, benchmarks and screenshot tool reach the window through.
MAIN_WINDOW_HEADER_READERS = {"tests/ui/ui_test_support.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def builds_on_text(folder):
    below = sorted(BUILDS_ON[folder])
    return ", ".join(f"{name}/" for name in below) if below else "nothing"


def ui_part_violations(root):
    found = []
    for part, allowed in UI_PARTS_BUILD_ON.items():
        folder = root / "ui" / part
        if not folder.is_dir():
            found.append(f"ui/{part}/: missing")
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES:
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or match.group(1) != '"' or not match.group(2).startswith("ui/"):
                    continue
                pieces = match.group(2).split("/")
                other = pieces[1] if len(pieces) > 2 else None
                where = f"{path.relative_to(root)}:{number}"
                if other is None or other not in UI_PARTS_BUILD_ON:
                    found.append(f"{where}: {match.group(2)} is in no part of ui/")
                elif other != part and other not in allowed:
                    below = ", ".join(f"ui/{name}/" for name in sorted(allowed)) or "the core"
                    found.append(f"{where}: ui/{part}/ includes {match.group(2)}; "
                                 f"it builds on {below}")
    for path in sorted((root / "ui").glob("*")):
        if path.suffix in SOURCE_SUFFIXES:
            found.append(f"{path.relative_to(root)}: in no part of ui/")
    return found


def main_window_header_violations(root):
    found = []
    for folder in ["ui", "tests", "bench", "fuzz", "cli"]:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES:
                continue
            relative = path.relative_to(root).as_posix()
            if relative.startswith("ui/window/") or relative in MAIN_WINDOW_HEADER_READERS:
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if match and match.group(2) == MAIN_WINDOW_HEADER:
                    found.append(f"{relative}:{number}: includes the main window's header; "
                                 "reach the window through its parts or the tests' probe")
    return found


def violations(root):
    found = ui_part_violations(root) + main_window_header_violations(root)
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
