#!/usr/bin/env bash
# Sets up the machine, builds the checked (sanitizer) build and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/format.sh --check
bash scripts/build.sh checked
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd build/checked
# Twice as many test programs as processors: the real-server suites spend much
# of their time waiting for a server or a client to start.
ctest --output-on-failure --parallel "$(($(nproc) * 2))" --timeout 600
