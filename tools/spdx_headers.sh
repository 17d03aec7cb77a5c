#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every tracked C++, CMake, shell and Python source names its
# licence in an SPDX line: the first line, or the second after a "#!" line.
#
# usage: tools/spdx_headers.sh          list the files without one; fails if any
#        tools/spdx_headers.sh --fix    add the line to those files
set -euo pipefail
cd "$(dirname "$0")/.."

readonly licence="SPDX-License-Identifier: GPL-3.0-or-later"

starts_with_shebang() {
    [[ $(head -c 2 "$1" | tr -d '\0') == "#!" ]]
}

# The comment that carries the SPDX line in `file`, or nothing for a file
# that is not a source of one of the four languages.
comment_for() {
    local file=$1
    case "$file" in
        *.cpp | *.cc | *.h | *.hpp) echo "//" ;;
        CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py) echo "#" ;;
        *)
            # Scripts without an extension are known by their "#!" line.
            if starts_with_shebang "$file"; then echo "#"; fi
            ;;
    esac
}

has_licence_line() {
    local file=$1 comment=$2 first
    first=$(head -n 1 "$file")
    if [[ $first == "#!"* ]]; then
        first=$(sed -n 2p "$file")
    fi
    [[ $first == "$comment $licence" ]]
}

add_licence_line() {
    local file=$1 comment=$2 fixed
    fixed=$(mktemp)
    if starts_with_shebang "$file"; then
        { head -n 1 "$file"; echo "$comment $licence"; tail -n +2 "$file"; } >"$fixed"
    else
        { echo "$comment $licence"; cat "$file"; } >"$fixed"
    fi
    # Overwriting in place keeps the file's mode (scripts stay executable).
    cat "$fixed" >"$file"
    rm -f "$fixed"
}

fix=false
case "${1:-}" in
    "") ;;
    --fix) fix=true ;;
    *)
        echo "usage: $0 [--fix]" >&2
        exit 2
        ;;
esac

missing=()
while IFS= read -r -d '' file; do
    [[ -f $file ]] || continue
    comment=$(comment_for "$file")
    [[ -n $comment ]] || continue
    has_licence_line "$file" "$comment" && continue
    if $fix; then
        add_licence_line "$file" "$comment"
        echo "added: $file"
    else
        missing+=("$file")
    fi
done < <(git ls-files -z)

if [[ ${#missing[@]} -gt 0 ]]; then
    echo "without an SPDX licence line (tools/spdx_headers.sh --fix adds it):"
    printf '  %s\n' "${missing[@]}"
    exit 1
fi
