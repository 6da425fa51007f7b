#!/usr/bin/env bash
# Pipes every client-oracle script through the installed mariadb client into
# a throwaway MariaDB with the general log on, and compares the statements
# the server received with those sqlmask::ClientStatements finds in the same
# script (handler/log/tests/client_oracle_test.cpp, ClientOracle.DISABLED_FullSweep;
# CI runs a sample of it).
#
#   scripts/client-oracle-sweep.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build/checked (scripts/build.sh checked handler_tests).
# Prints each script the emulation reads otherwise than the client
# ("DIFFERS", with both lists of statements), each known leak ("KNOWN LEAK":
# the masked log of standard input shows a secret marker that the server's
# statement needs masked; listed in handler/log/tests/client_oracle/known_leaks.inc)
# and each new one ("LEAK"), then the totals. Fails only on a new leak.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/checked}
tests="$build/handler/handler_tests"
[ -x "$tests" ] || { echo "no $tests: build handler_tests first" >&2; exit 2; }
command -v mariadb > /dev/null || { echo "the mariadb client is not installed" >&2; exit 2; }
exec "$tests" --gtest_also_run_disabled_tests --gtest_filter='ClientOracle.DISABLED_FullSweep'
