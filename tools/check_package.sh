#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package in a build folder (`cpack -G DEB`) and checks it:
# its file list and control fields, the desktop entry, the AppStream
# metadata, the KISS log file type, the icons, stripped programs without
# RPATH, lintian, the systemd unit of live sessions (systemd-analyze), and
# the unpacked programs run from a temporary root.
#
# usage: tools/check_package.sh [BUILD_DIR]   (the folder must be built)
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
    echo "check_package: FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "check_package: ok: $*"; }

# The files the package holds, without its folders.
expected_files() {
    cat <<'EOF'
./usr/bin/corvane
./usr/bin/corvane-archive
./usr/bin/corvane-decode
./usr/lib/systemd/system/corvane-live@.service
./usr/share/applications/corvane.desktop
./usr/share/corvane/definitions/pacsat-mbl.yaml
./usr/share/doc/corvane/changelog.Debian.gz
./usr/share/doc/corvane/copyright
./usr/share/doc/corvane/examples/corvane-live.conf
./usr/share/doc/corvane/examples/definition-example.yaml
./usr/share/doc/corvane/examples/example.kss
./usr/share/icons/hicolor/128x128/apps/corvane.png
./usr/share/icons/hicolor/16x16/apps/corvane.png
./usr/share/icons/hicolor/22x22/apps/corvane.png
./usr/share/icons/hicolor/24x24/apps/corvane.png
./usr/share/icons/hicolor/256x256/apps/corvane.png
./usr/share/icons/hicolor/32x32/apps/corvane.png
./usr/share/icons/hicolor/48x48/apps/corvane.png
./usr/share/icons/hicolor/64x64/apps/corvane.png
./usr/share/icons/hicolor/scalable/apps/corvane.svg
./usr/share/man/man1/corvane-archive.1.gz
./usr/share/man/man1/corvane-decode.1.gz
./usr/share/man/man1/corvane.1.gz
./usr/share/metainfo/org.example.corvane.metainfo.xml
./usr/share/mime/packages/corvane.xml
EOF
}

# --- build ---------------------------------------------------------------
rm -f "$build"/corvane_*.deb
(cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || {
    cat "$scratch/cpack.log" >&2
    echo "check_package: cpack failed" >&2
    exit 1
}
package=$(ls "$build"/corvane_*.deb)
echo "check_package: built $package ($(stat -c %s "$package") bytes)"

# --- contents and control fields ----------------------------------------
dpkg-deb --contents "$package" | awk '{print $6}' | grep -v '/$' | sort >"$scratch/files"
if diff -u <(expected_files | sort) "$scratch/files"; then
    pass "file list"
else
    fail "file list differs from the expected one (above)"
fi
dpkg-deb --contents "$package" | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x)$/ || $2 != "root/root"' \
    >"$scratch/odd-modes"
if [[ -s $scratch/odd-modes ]]; then
    fail "entries not owned by root with 0755/0644: $(cat "$scratch/odd-modes")"
else
    pass "owners and modes"
fi

field() { dpkg-deb --field "$package" "$1"; }
[[ $(field Package) == corvane ]] || fail "package name $(field Package)"
[[ $(field Version) == 1.3-* ]] || fail "version $(field Version) is not 1.3 with a revision"
[[ $(field Section) == hamradio ]] || fail "section $(field Section)"
[[ -n $(field Maintainer) ]] || fail "no maintainer"
depends=$(field Depends)
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqcustomplot2.1-qt6 libqt6svg6 libpcap0.8 libyaml-cpp0.7 qt6-qpa-plugins; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ $depends != *-dev* ]] || fail "Depends names a development package: $depends"
pass "control fields (Version $(field Version); Depends $depends)"

# --- the unpacked package -------------------------------------------------
root="$scratch/root"
dpkg-deb -x "$package" "$root"
share="$root/usr/share"

if desktop-file-validate "$share/applications/corvane.desktop"; then
    pass "desktop-file-validate"
else
    fail "desktop-file-validate"
fi
grep -qx 'Exec=corvane %f' "$share/applications/corvane.desktop" || fail "desktop entry: Exec"
grep -qx 'MimeType=application/x-kiss-log;' "$share/applications/corvane.desktop" ||
    fail "desktop entry: MimeType"

if appstreamcli validate --no-net "$share/metainfo/org.example.corvane.metainfo.xml"; then
    pass "appstreamcli validate"
else
    fail "appstreamcli validate"
fi

# The file type compiles into a MIME database, with a case-insensitive glob
# (":cs" would mark a case-sensitive one), so ".KSS" is taken as well.
mkdir -p "$scratch/mime/packages"
cp "$share/mime/packages/corvane.xml" "$scratch/mime/packages/"
if update-mime-database "$scratch/mime" >"$scratch/mime.log" 2>&1 &&
    grep -qx '50:application/x-kiss-log:\*\.kss' "$scratch/mime/globs2"; then
    pass "KISS log file type"
else
    cat "$scratch/mime.log" >&2
    fail "KISS log file type not in the compiled MIME database"
fi

for png in "$share"/icons/hicolor/*x*/apps/corvane.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    file -b "$png" | grep -q "PNG image data, ${size/x/ x }," || fail "icon $png is not $size"
done
pass "icon sizes"

for program in corvane corvane-decode corvane-archive; do
    binary="$root/usr/bin/$program"
    file -b "$binary" | grep -q ', stripped' || fail "$program is not stripped"
    if readelf -d "$binary" | grep -qE 'RPATH|RUNPATH'; then
        fail "$program has an RPATH"
    fi
done
pass "programs stripped, without RPATH"

# The unit of unattended live sessions, as systemd reads it from the
# unpacked tree (--root), through an instance of the template: ExecStart=
# must name the package's corvane-decode and Documentation= a manual page of
# the package (found through MANPATH). The tree lacks the targets every
# service is ordered against; this machine's systemd lends them. verify
# warns about unknown keys and bad values but still ends with 0, so
# anything it prints fails as well. No systemd needs to run for this.
unit_template=corvane-live@.service
unit_instance=corvane-live@check.service
if command -v systemd-analyze >/dev/null; then
    for target in /lib/systemd/system/*.target; do
        if [[ -f $target && ! -e $root/usr/lib/systemd/system/${target##*/} ]]; then
            cp "$target" "$root/usr/lib/systemd/system/"
        fi
    done
    if MANPATH="$share/man" systemd-analyze verify --root="$root" "$unit_instance" \
        >"$scratch/verify.log" 2>&1 && [[ ! -s $scratch/verify.log ]]; then
        pass "systemd-analyze verify $unit_template"
    else
        cat "$scratch/verify.log" >&2
        fail "systemd-analyze verify $unit_template"
    fi
    # How exposed systemd rates the service (0 to 10): the hardening keeps
    # it at 2.5 or below; the serial ports and the network the service
    # needs are most of what is left.
    if systemd-analyze security --offline=yes --threshold=25 --root="$root" --no-pager \
        "$unit_instance" >"$scratch/security.log" 2>&1; then
        exposure=$(sed -n 's/.*exposure level for .*: \([0-9.]*\) .*/\1/p' "$scratch/security.log")
        pass "systemd-analyze security: exposure $exposure (at most 2.5)"
    else
        cat "$scratch/security.log" >&2
        fail "systemd-analyze security rates $unit_template above 2.5"
    fi
else
    fail "no systemd-analyze to check $unit_template (tools/setup-debian.sh installs systemd)"
fi

lintian_options=(--fail-on error --display-level '>=info')
[[ $(id -u) -ne 0 ]] || lintian_options+=(--allow-root)
if lintian "${lintian_options[@]}" "$package"; then
    pass "lintian reports no error"
else
    fail "lintian reports errors"
fi

# The unpacked programs: the batch command decodes the example log as the
# built one does, and the window program answers --version without a
# display.
example="$share/doc/corvane/examples/example.kss"
(cd "$scratch" && "$root/usr/bin/corvane-decode" "$example") >"$scratch/decoded" ||
    fail "unpacked corvane-decode failed on the example log"
(cd "$scratch" && "$build/cli/corvane-decode" --no-tlm "$example") >"$scratch/expected"
if cmp -s "$scratch/decoded" "$scratch/expected" && grep -q 'Telemetry Frames decoded' "$scratch/decoded"; then
    pass "unpacked corvane-decode on the example log"
else
    fail "unpacked corvane-decode prints other counts than the built one"
fi
# The unpacked archive command keeps the example log as a pass and lists it.
archive_command=("$root/usr/bin/corvane-archive" --archive="$scratch/archive.sqlite")
if (cd "$scratch" && "${archive_command[@]}" import "$example" && "${archive_command[@]}" passes) \
    >"$scratch/passes" && grep -q ',2008-03-28T12:34:56.000Z,' "$scratch/passes"; then
    pass "unpacked corvane-archive imports and lists the example log"
else
    fail "unpacked corvane-archive did not import and list the example log"
fi
for written in example.csv example.info; do
    [[ -s $share/doc/corvane/examples/$written ]] || fail "no $written beside the example log"
done
version=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$root/usr/bin/corvane" --version) ||
    fail "unpacked corvane --version failed"
if [[ $version == "corvane 1.3" ]]; then
    pass "unpacked corvane --version without a display: $version"
else
    fail "unpacked corvane --version printed '$version'"
fi

if [[ $failures -gt 0 ]]; then
    echo "check_package: $failures check(s) failed" >&2
    exit 1
fi
echo "check_package: all checks passed"
