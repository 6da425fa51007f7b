#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Idempotent and non-interactive: only missing packages are installed.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libabsl-dev libre2-dev libfmt-dev
  libboost-program-options-dev libboost-dev
  libdouble-conversion-dev rapidjson-dev
  libmariadb-dev libspdlog-dev libutf8proc-dev zlib1g-dev
  mariadb-server mariadb-client
)

# One dpkg-query for all: a package it does not know is missing too.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null \
  | sed -n 's/^\([^ ]*\) install ok installed$/\1/p' || true)
missing=()
for p in "${packages[@]}"; do
  found=""
  for i in "${installed[@]}"; do
    if [ "$i" = "$p" ]; then found=1; break; fi
  done
  [ -n "$found" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
# The server package may start a system instance; the tests run their own.
if command -v service >/dev/null 2>&1; then
  $SUDO service mariadb stop >/dev/null 2>&1 || true
fi
