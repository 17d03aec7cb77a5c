#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that every folder includes only from its own layer or the layers
below it, and that the core (all but ui/) includes nothing of Qt.

Layers, bottom up: model <- decode <- output <- runs <- front ends (cli, ui).
Exit status 0 when every include keeps to that, 1 otherwise."""
import pathlib
import re
import sys

LAYERS = ["model", "decode", "output", "runs"]
FRONT_ENDS = ["cli", "ui"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def allowed_folders(folder):
    if folder in FRONT_ENDS:
        return set(LAYERS) | {folder}
    return set(LAYERS[: LAYERS.index(folder) + 1])


def violations(root):
    found = []
    for folder in LAYERS + FRONT_ENDS:
        allowed = allowed_folders(folder)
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
                if bracket == '"' and "/" in name and top in LAYERS + FRONT_ENDS and top not in allowed:
                    found.append(f"{where}: {folder}/ includes {name} from a layer above it")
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
