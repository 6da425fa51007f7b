#!/usr/bin/env bash
# Sets up the machine, builds the release build and runs both programs on
# built-in samples: a throwaway MariaDB receives a small workload and drovane
# streams its binlog in command-line mode; then quistor rewrites a sample
# application schema read on standard input.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release drovane quistor

work=$(mktemp -d /tmp/drovane-demo-XXXXXX)
cleanup() { bash scripts/mariadb-sandbox.sh stop "$work/db" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT

info=$(bash scripts/mariadb-sandbox.sh start "$work/db")
sock=$(sed -E 's/.*socket=([^ ]+).*/\1/' <<<"$info")
echo "== throwaway MariaDB up ($info)" | sed -E 's/password=[^ ]+/password=***/'
if [ -f examples/sample_workload.sql ]; then
  mariadb --no-defaults --socket="$sock" -uroot < examples/sample_workload.sql
fi
if [ -x build/release/drovane/drovane ] && [ -f scripts/demo-drovane.sh ]; then
  bash scripts/demo-drovane.sh "$info"
fi

quistor=build/release/handler/quistor
if [ -x "$quistor" ] && [ -f examples/app_schema.sql ]; then
  mkdir -p "$work/quistor-log"
  echo "== quistor --logPath <tmp> < examples/app_schema.sql"
  "$quistor" --logPath "$work/quistor-log" <examples/app_schema.sql \
    || echo "== quistor ended with status $?"
fi
echo "== done"
