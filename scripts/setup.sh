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

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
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
