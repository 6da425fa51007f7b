#!/usr/bin/env bash
# Throughput and memory benchmark of drovane (not part of CI).
#
#   scripts/bench-drovane.sh
#
# Starts a throwaway MariaDB, writes a binlog of about 100,000 transactions
# and 1,000,000+ row images (bulk multi-row inserts, single-row commits,
# updates, deletes, wide rows with text, blobs and JSON), then measures on
# that binlog:
#   1. command-line mode: drovane streaming the whole binlog from GTID ''
#      until it has printed the last event, against mariadb-binlog reading the
#      same binlog from the server with decoded rows; both write into a pipe
#      that is read until the last event and otherwise discarded; median of
#      BENCH_RUNS runs each, and their ratio;
#   2. socket mode: drovane serving the benchmark controller
#      (drovane/bench/bench_controller.cpp), which answers every message at
#      once; median messages and row images per second over BENCH_SOCKET_RUNS
#      runs, and the agent's peak resident memory.
#
# Environment: BENCH_RUNS (default 5), BENCH_SOCKET_RUNS (default 3),
# BENCH_BUILD_DIR (default build/release, built here; another directory is
# only built with ninja), BENCH_KEEP=1 keeps the work directory.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${BENCH_RUNS:-5}
socket_runs=${BENCH_SOCKET_RUNS:-3}
build=${BENCH_BUILD_DIR:-build/release}
marker=bench_end_marker

# ---- build -------------------------------------------------------------------
bash scripts/setup.sh
targets=(drovane bench_drovane_bench_controller)
if [ "$build" = build/release ]; then
  bash scripts/build.sh release "${targets[@]}"
else
  ninja -C "$build" "${targets[@]}"
fi
drovane=$build/drovane/drovane
controller=$build/drovane/bench_drovane_bench_controller

# ---- throwaway server ------------------------------------------------------------
work=$(mktemp -d /tmp/drovane-bench-XXXXXX)
agent_pid=
cleanup() {
  [ -n "$agent_pid" ] && kill "$agent_pid" 2>/dev/null || true
  bash scripts/mariadb-sandbox.sh stop "$work/db" >/dev/null 2>&1 || true
  [ "${BENCH_KEEP:-0}" = 1 ] || rm -rf "$work"
}
trap cleanup EXIT

info=$(bash scripts/mariadb-sandbox.sh start "$work/db")
field() { sed -nE "s/.*(^| )$1=([^ ]+).*/\2/p" <<<"$info"; }
port=$(field port)
sock=$(field socket)
user=$(field user)
password=$(field password)
sql() { mariadb --no-defaults --socket="$sock" -uroot "$@"; }
printf '[client]\nhost=127.0.0.1\nport=%s\nuser=%s\npassword=%s\n' "$port" "$user" "$password" >"$work/client.cnf"
chmod 600 "$work/client.cnf"
echo "== throwaway MariaDB on port $port"

# ---- workload ------------------------------------------------------------------
echo "== generating the workload"
gen_start=$(date +%s)
sql -e "SET GLOBAL innodb_flush_log_at_trx_commit = 0; SET GLOBAL sync_binlog = 0"
{
  cat <<'SQL'
CREATE DATABASE bench;
USE bench;
CREATE TABLE bulk (id INT PRIMARY KEY, k INT NOT NULL, amount DECIMAL(12,2), name VARCHAR(64),
  note VARCHAR(255), created DATETIME(6), flag TINYINT, big BIGINT UNSIGNED, ratio DOUBLE);
CREATE TABLE single (id INT AUTO_INCREMENT PRIMARY KEY, k INT, name VARCHAR(64),
  created TIMESTAMP(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3));
CREATE TABLE wide (id INT PRIMARY KEY, body MEDIUMTEXT, data MEDIUMBLOB, doc JSON);
SQL
  # Bulk inserts of 10,000 rows each: 600,000 row images.
  for b in $(seq 0 59); do
    echo "INSERT INTO bulk SELECT seq + $((b * 10000)), seq % 1000, seq * 1.25, CONCAT('name-', seq),
      REPEAT('n', seq % 100), TIMESTAMP'2026-01-02 03:04:05.123456' + INTERVAL seq SECOND, seq % 128,
      seq * 1000003, seq / 7 FROM seq_1_to_10000;"
  done
  # Updates of 10,000 rows each (before and after image): 400,000 row images.
  for b in $(seq 0 19); do
    echo "UPDATE bulk SET k = k + 1, note = 'updated' WHERE id BETWEEN $((b * 10000 + 1)) AND $(((b + 1) * 10000));"
  done
  # Deletes of 10,000 rows each: 100,000 row images.
  for b in $(seq 50 59); do
    echo "DELETE FROM bulk WHERE id BETWEEN $((b * 10000 + 1)) AND $(((b + 1) * 10000));"
  done
  # Wide rows: 200 rows of about 90 KiB in statements of 10 rows, then updates.
  for b in $(seq 0 19); do
    echo "INSERT INTO wide SELECT seq + $((b * 10)), REPEAT('wide text ', 5000), REPEAT(UNHEX('00FF7F80'), 10000),
      JSON_OBJECT('k', seq, 's', REPEAT('j', 1000)) FROM seq_1_to_10;"
  done
  echo "UPDATE wide SET body = CONCAT(body, '!') WHERE id <= 20;"
  # Single-row commits: 100,000 transactions.
  awk 'BEGIN {
    for (i = 1; i <= 80000; i++) printf "INSERT INTO single (k, name) VALUES (%d, \047single-%d\047);\n", i, i;
    for (i = 1; i <= 10000; i++) printf "UPDATE single SET k = k + 1 WHERE id = %d;\n", i * 7;
    for (i = 1; i <= 10000; i++) printf "DELETE FROM single WHERE id = %d;\n", i * 8 - 3;
  }'
  echo "CREATE TABLE bench.$marker (id INT);"
} >"$work/workload.sql"
sql <"$work/workload.sql"
binlog_bytes=$(sql -N -B -e "SHOW BINARY LOGS" | awk '{ s += $2 } END { print s }')
first_log=$(sql -N -B -e "SHOW BINARY LOGS" | awk 'NR == 1 { print $1 }')
last_gtid=$(sql -N -B -e "SELECT @@gtid_binlog_pos")
echo "== workload written in $(($(date +%s) - gen_start)) s: binlog $((binlog_bytes / 1048576)) MiB, last GTID $last_gtid"

# ---- helpers -----------------------------------------------------------------------
now_ns() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }

# Runs a command until it has printed the marker statement (the binlog's last
# event) and prints the seconds that took. Its output goes through a pipe to
# grep, which stops reading at the marker; both tools are measured this way.
until_marker() {
  local fifo=$work/out.fifo start end pid
  rm -f "$fifo"
  mkfifo "$fifo"
  start=$(now_ns)
  "$@" >"$fifo" 2>/dev/null &
  pid=$!
  if ! grep -q -F -m1 "$marker" <"$fifo"; then
    echo "$1 ended before printing the last event" >&2
    exit 1
  fi
  end=$(now_ns)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  seconds "$start" "$end"
}

# drovane in command-line mode, from the empty GTID set.
run_drovane() {
  until_marker "$drovane" -host 127.0.0.1 -port "$port" -user "$user" -password "$password" -gtid ''
}

# mariadb-binlog reading every binlog file from the server, rows decoded.
run_mariadb_binlog() {
  until_marker mariadb-binlog --defaults-file="$work/client.cnf" --read-from-remote-server \
    --base64-output=decode-rows -v --to-last-log "$first_log"
}

# ---- 1. command-line mode ------------------------------------------------------
echo "== command-line mode: $runs runs each"
: >"$work/drovane.times"
: >"$work/mariadb-binlog.times"
for i in $(seq 1 "$runs"); do
  d=$(run_drovane)
  m=$(run_mariadb_binlog)
  echo "   run $i: drovane ${d} s, mariadb-binlog ${m} s"
  echo "$d" >>"$work/drovane.times"
  echo "$m" >>"$work/mariadb-binlog.times"
done
drovane_median=$(median <"$work/drovane.times")
binlog_median=$(median <"$work/mariadb-binlog.times")
ratio=$(awk -v a="$drovane_median" -v b="$binlog_median" 'BEGIN { printf "%.2f", a / b }')

# ---- 2. socket mode --------------------------------------------------------------
echo "== socket mode: $socket_runs runs"
: >"$work/socket.results"
for i in $(seq 1 "$socket_runs"); do
  agent_sock=$work/agent.sock
  rm -f "$agent_sock"
  mkdir -p "$work/log"
  "$drovane" -socket_file "$agent_sock" -log_file_path "$work/log" >/dev/null 2>&1 &
  agent_pid=$!
  for _ in $(seq 1 100); do [ -S "$agent_sock" ] && break; sleep 0.05; done
  DROVANE_BENCH_PASSWORD=$password "$controller" -socket "$agent_sock" -agent_pid "$agent_pid" \
    -host 127.0.0.1 -port "$port" -user "$user" -gtid '' -marker "$marker" >"$work/socket.$i" \
    2>"$work/socket.$i.progress"
  kill "$agent_pid" 2>/dev/null || true
  wait "$agent_pid" 2>/dev/null || true
  agent_pid=
  value() { sed -nE "s/^$1=//p" "$work/socket.$i"; }
  echo "   run $i: $(value messages) messages, $(value row_images) row images in $(value seconds) s:" \
    "$(value messages_per_second) msg/s, $(value row_images_per_second) rows/s, peak RSS $(value agent_peak_rss_kib) KiB"
  echo "$(value messages_per_second) $(value row_images_per_second) $(value agent_peak_rss_kib)" >>"$work/socket.results"
done
msg_median=$(awk '{ print $1 }' "$work/socket.results" | median)
rows_median=$(awk '{ print $2 }' "$work/socket.results" | median)
peak_max=$(awk '$3 > m { m = $3 } END { print m }' "$work/socket.results")

# ---- summary -------------------------------------------------------------------------
cat <<EOF

== results (medians; the machine's load makes single runs noisy)
command-line mode: drovane ${drovane_median} s, mariadb-binlog ${binlog_median} s, ratio ${ratio} (goal <= 0.70)
socket mode: ${msg_median} messages/s (goal >= 150000), ${rows_median} row images/s
agent peak resident memory: $((peak_max / 1024)) MiB (${peak_max} KiB, goal < 64 MiB)
EOF
