#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Corvane builds, runs and tests with, only those
# that are missing. Needs root (or sudo) when anything is missing.
set -euo pipefail

# libqcustomplot-dev (headers and CMake package of the chart library) pulls
# in Qt 5 development files too; the program links only the Qt 6 build.
# qt6-charts-dev serves the measurement behind that choice
# (bench/ui/chart_library_bench.cpp). systemd brings systemd-analyze, which
# checks the package's unit, and man-db the man command it finds the unit's
# manual page with; neither needs systemd to run the machine. The pass
# archive is an SQLite database (sqlite3 is the tool its users query it
# with), and OpenSSL's libcrypto gives the SHA-256 of its logs; a shared
# archive lives on a PostgreSQL server, reached through libpq, and the tests
# run a private PostgreSQL 15 server of their own. Frames are shared with
# the community's telemetry servers over HTTP(S) through libcurl; their
# tests make a CA and a server certificate with the openssl command.
packages=(
  cmake g++ make python3
  qt6-base-dev qt6-svg-dev libqcustomplot-dev libqcustomplot2.1-qt6 qt6-charts-dev
  libgl1-mesa-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libyaml-cpp-dev
  libsqlite3-dev sqlite3 libssl-dev libpq-dev postgresql-15 libcurl4-openssl-dev
  openssl ca-certificates
  clang libclang-rt-14-dev valgrind locales
  direwolf
  pkg-config libpcap-dev tshark
  librsvg2-bin dpkg-dev file binutils lintian desktop-file-utils appstream shared-mime-info
  systemd man-db
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -q
# tshark asks whether users outside root may capture; nothing here captures.
echo "wireshark-common wireshark-common/install-setuid boolean false" |
  $sudo debconf-set-selections
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
