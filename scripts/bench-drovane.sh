#!/usr/bin/env bash
# Throughput and memory benchmark of drovane (not part of CI).
#
#   scripts/bench-drovane.sh
#
# Starts a throwaway MariaDB and writes one binlog file per workload:
#   mixed    bulk multi-row inserts (600,000 rows), updates (400,000 images),
#            deletes (100,000), wide rows of about 90 KiB in statements of 10
#   single   100,000 single-row transactions (inserts, updates, deletes)
#   wide     1,000 rows of 40 columns with a 36 KB MEDIUMTEXT (partly
#            non-ASCII), a 4 KB JSON document and a 30 KB binary BLOB, in
#            statements of 10 rows
#   million  one statement inserting 1,000,000 rows of 1 KiB text
#   tables   60,000 small rows with mixed text columns spread over 300 tables,
#            ten tables per transaction
# Each workload ends with a marker statement. On each it measures:
#   1. command-line mode: drovane streaming from the GTID before the workload
#      until it has printed the marker, against mariadb-binlog reading the
#      workload's binlog files from the server with decoded rows; both write
#      into a pipe that is read until the marker and otherwise discarded;
#      medians of BENCH_RUNS runs, their ratio (goal <= 0.6), drovane's
#      processor time (user + system, all threads) and peak resident memory;
#      on a shared machine the processor time moves less than the wall clock
#      (the same binary's wall clock varies by up to 1.8x with the vCPU it
#      lands on), so compare builds by it;
#   2. socket mode: drovane serving the benchmark controller
#      (drovane/dump/deliver/bench/bench_controller.cpp), which answers every message at
#      once; median messages and row images per second over BENCH_RUNS runs,
#      and the agent's peak resident memory (goal < 64 MiB).
# The single-row workload's messages per second is the acknowledged delivery
# figure (goal >= 150,000/s and within 2x of the busy-polling floor); the
# floor itself is measured in the same run (drovane/dump/deliver/bench/ping_pong.cpp)
# before and after the workloads. The load average is printed with every
# figure: on a shared machine "busy" is the normal condition.
#
# With BENCH_REALTIME=1 (the default, when chrt may be used) the single-row
# workload is measured once more in socket mode with the agent and the
# controller under real-time priority, as a stand-in for an idle machine,
# with the floor measured the same way.
#
# Environment: BENCH_RUNS (default 3), BENCH_WORKLOADS (default
# "mixed single wide million tables"), BENCH_BUILD_DIR (default build/release,
# built here; another directory is only built with ninja), BENCH_KEEP=1 keeps
# the work directory.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${BENCH_RUNS:-3}
workloads=${BENCH_WORKLOADS:-mixed single wide million tables}
build=${BENCH_BUILD_DIR:-build/release}

# ---- build -------------------------------------------------------------------
bash scripts/setup.sh
targets=(drovane bench_drovane_bench_controller bench_drovane_ping_pong)
if [ "$build" = build/release ]; then
  bash scripts/build.sh release "${targets[@]}"
else
  ninja -C "$build" "${targets[@]}"
fi
drovane=$build/drovane/drovane
controller=$build/drovane/bench_drovane_bench_controller
ping_pong=$build/drovane/bench_drovane_ping_pong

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
sql() { mariadb --no-defaults --default-character-set=utf8mb4 --socket="$sock" -uroot "$@"; }
printf '[client]\nhost=127.0.0.1\nport=%s\nuser=%s\npassword=%s\n' "$port" "$user" "$password" >"$work/client.cnf"
chmod 600 "$work/client.cnf"
echo "== throwaway MariaDB on port $port"

load() { awk '{ print $1 }' /proc/loadavg; }

# ---- workloads -----------------------------------------------------------------------
workload_mixed() {
  cat <<'SQL'
CREATE TABLE bulk (id INT PRIMARY KEY, k INT NOT NULL, amount DECIMAL(12,2), name VARCHAR(64),
  note VARCHAR(255), created DATETIME(6), flag TINYINT, big BIGINT UNSIGNED, ratio DOUBLE);
CREATE TABLE wide90 (id INT PRIMARY KEY, body MEDIUMTEXT, data MEDIUMBLOB, doc JSON);
SQL
  for b in $(seq 0 59); do
    echo "INSERT INTO bulk SELECT seq + $((b * 10000)), seq % 1000, seq * 1.25, CONCAT('name-', seq),
      REPEAT('n', seq % 100), TIMESTAMP'2026-01-02 03:04:05.123456' + INTERVAL seq SECOND, seq % 128,
      seq * 1000003, seq / 7 FROM seq_1_to_10000;"
  done
  for b in $(seq 0 19); do
    echo "UPDATE bulk SET k = k + 1, note = 'updated' WHERE id BETWEEN $((b * 10000 + 1)) AND $(((b + 1) * 10000));"
  done
  for b in $(seq 50 59); do
    echo "DELETE FROM bulk WHERE id BETWEEN $((b * 10000 + 1)) AND $(((b + 1) * 10000));"
  done
  for b in $(seq 0 19); do
    echo "INSERT INTO wide90 SELECT seq + $((b * 10)), REPEAT('wide text ', 5000), REPEAT(UNHEX('00FF7F80'), 10000),
      JSON_OBJECT('k', seq, 's', REPEAT('j', 1000)) FROM seq_1_to_10;"
  done
  echo "UPDATE wide90 SET body = CONCAT(body, '!') WHERE id <= 20;"
}

workload_single() {
  echo "CREATE TABLE single (id INT AUTO_INCREMENT PRIMARY KEY, k INT, name VARCHAR(64),
    created TIMESTAMP(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3));"
  awk 'BEGIN {
    for (i = 1; i <= 80000; i++) printf "INSERT INTO single (k, name) VALUES (%d, \047single-%d\047);\n", i, i;
    for (i = 1; i <= 10000; i++) printf "UPDATE single SET k = k + 1 WHERE id = %d;\n", i * 7;
    for (i = 1; i <= 10000; i++) printf "DELETE FROM single WHERE id = %d;\n", i * 8 - 3;
  }'
}

workload_wide() {
  local cols="" values="" c
  for c in $(seq 1 9); do
    cols+=", i$c INT, v$c VARCHAR(64), t$c DATETIME(3), d$c DECIMAL(14,4)"
    values+=", seq * $c, CONCAT('värde-', seq, '-', $c), TIMESTAMP'2026-03-04 05:06:07.890' + INTERVAL seq MINUTE,
      seq * $c / 3"
  done
  echo "CREATE TABLE wide (id INT PRIMARY KEY, body MEDIUMTEXT, doc JSON, data BLOB$cols);"
  for b in $(seq 0 99); do
    echo "INSERT INTO wide SELECT seq + $((b * 10)),
      CONCAT(REPEAT('Grüße aus Köln, ', 1500), REPEAT('plain ascii text ', 700)),
      JSON_OBJECT('k', seq, 'name', REPEAT('ñ', 1000), 'list', JSON_ARRAY(REPEAT('x', 1800))),
      REPEAT(UNHEX(SHA2(seq, 256)), 937)$values FROM seq_1_to_10;"
  done
}

workload_million() {
  echo "CREATE TABLE million (id INT PRIMARY KEY, body VARCHAR(1100));"
  echo "INSERT INTO million SELECT seq, REPEAT(CHAR(97 + seq % 26), 1024) FROM seq_1_to_1000000;"
}

workload_tables() {
  local t
  for t in $(seq 1 300); do
    echo "CREATE TABLE t$t (id INT AUTO_INCREMENT PRIMARY KEY, a VARCHAR(40), b TEXT, c CHAR(10), d INT, e DATETIME);"
  done
  awk 'BEGIN {
    for (x = 0; x < 6000; x++) {
      printf "BEGIN;";
      for (k = 0; k < 10; k++) {
        t = (x * 37 + k * 31) % 300 + 1;
        printf "INSERT INTO t%d (a, b, c, d, e) VALUES (\047name-%d\047, \047text %d with ümlauts and a \\\"quote\\\"\047, \047c%d\047, %d, \0472026-01-01 00:00:00\047);", t, x, x * k, k, x;
      }
      printf "COMMIT;\n";
    }
  }'
}

declare -A start_gtid first_log
echo "== generating the workloads: $workloads"
gen_start=$(date +%s)
sql -e "SET GLOBAL innodb_flush_log_at_trx_commit = 0; SET GLOBAL sync_binlog = 0;
  CREATE DATABASE bench CHARACTER SET utf8mb4"
for w in $workloads; do
  sql -e "FLUSH BINARY LOGS"
  start_gtid[$w]=$(sql -N -B -e "SELECT @@gtid_binlog_pos")
  first_log[$w]=$(sql -N -B -e "SHOW BINARY LOGS" | awk 'END { print $1 }')
  { "workload_$w"; echo "CREATE TABLE end_of_$w (id INT);"; } | sql bench
  echo "   $w: from GTID '${start_gtid[$w]}' in ${first_log[$w]}"
done
binlog_bytes=$(sql -N -B -e "SHOW BINARY LOGS" | awk '{ s += $2 } END { print s }')
echo "== workloads written in $(($(date +%s) - gen_start)) s: binlog $((binlog_bytes / 1048576)) MiB"

# ---- helpers -----------------------------------------------------------------------
now_ns() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }

# Runs a command until it has printed the marker statement and prints the
# seconds that took, the command's peak resident memory in KiB and the
# processor seconds it used (user + system). Its output
# goes through a pipe to grep, which stops reading at the marker; both tools
# are measured this way.
until_marker() {
  local marker=$1 fifo=$work/out.fifo start end pid child
  shift
  rm -f "$fifo" "$work/rss"
  mkfifo "$fifo"
  start=$(now_ns)
  /usr/bin/time -f 'maxrss=%M cpu=%U %S' -o "$work/rss" "$@" >"$fifo" 2>/dev/null &
  pid=$!
  if ! grep -q -F -m1 "$marker" <"$fifo"; then
    echo "$1 ended before printing the last event" >&2
    exit 1
  fi
  end=$(now_ns)
  child=$(cat "/proc/$pid/task/$pid/children" 2>/dev/null || true)
  [ -n "$child" ] && kill $child 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$(seconds "$start" "$end") $(sed -nE 's/^maxrss=([0-9]+) cpu=([0-9.]+) ([0-9.]+)$/\1 \2 \3/p' "$work/rss" |
    awk '{ printf "%s %.2f", $1, $2 + $3 }')"
}

floor() {
  "$ping_pong" -seconds 2 >"$work/floor.$1"
  busy=$(sed -nE 's/^busy_round_trips_per_second=//p' "$work/floor.$1")
  sleeping=$(sed -nE 's/^sleeping_round_trips_per_second=//p' "$work/floor.$1")
  echo "   ping-pong floor ($1, load $(load)): busy-polling $busy round trips/s, sleeping $sleeping/s"
  echo "$busy" >>"$work/floor.busy"
}

# ---- measurements ---------------------------------------------------------------------
: >"$work/floor.busy"
echo "== ping-pong floor"
floor before
: >"$work/summary"
for w in $workloads; do
  marker=end_of_$w
  echo "== $w: command-line mode, $runs runs each (load $(load))"
  : >"$work/$w.drovane"
  : >"$work/$w.binlog"
  for i in $(seq 1 "$runs"); do
    d=$(until_marker "$marker" "$drovane" -host 127.0.0.1 -port "$port" -user "$user" -password "$password" \
      -gtid "${start_gtid[$w]}")
    m=$(until_marker "$marker" mariadb-binlog --defaults-file="$work/client.cnf" --read-from-remote-server \
      --base64-output=decode-rows -v --to-last-log "${first_log[$w]}")
    read -r d_s d_kib d_cpu <<<"$d"
    echo "   run $i: drovane $d_s s (processor $d_cpu s, peak RSS $d_kib KiB), mariadb-binlog ${m%% *} s, load $(load)"
    echo "$d" >>"$work/$w.drovane"
    echo "$m" >>"$work/$w.binlog"
  done
  d_med=$(awk '{ print $1 }' "$work/$w.drovane" | median)
  m_med=$(awk '{ print $1 }' "$work/$w.binlog" | median)
  d_rss=$(awk '$2 > m { m = $2 } END { print m + 0 }' "$work/$w.drovane")
  d_cpu=$(awk '{ print $3 }' "$work/$w.drovane" | median)
  ratio=$(awk -v a="$d_med" -v b="$m_med" 'BEGIN { printf "%.2f", a / b }')

  echo "== $w: socket mode, $runs runs (load $(load))"
  : >"$work/$w.socket"
  for i in $(seq 1 "$runs"); do
    agent_sock=$work/agent.sock
    rm -f "$agent_sock"
    mkdir -p "$work/log"
    "$drovane" -socket_file "$agent_sock" -log_file_path "$work/log" >/dev/null 2>&1 &
    agent_pid=$!
    for _ in $(seq 1 100); do [ -S "$agent_sock" ] && break; sleep 0.05; done
    DROVANE_BENCH_PASSWORD=$password "$controller" -socket "$agent_sock" -agent_pid "$agent_pid" \
      -host 127.0.0.1 -port "$port" -user "$user" -gtid "${start_gtid[$w]}" -marker "$marker" -timeout 600 \
      >"$work/socket.$w.$i" 2>"$work/socket.$w.$i.progress"
    kill "$agent_pid" 2>/dev/null || true
    wait "$agent_pid" 2>/dev/null || true
    agent_pid=
    value() { sed -nE "s/^$1=//p" "$work/socket.$w.$i"; }
    echo "   run $i: $(value messages) messages, $(value row_images) row images in $(value seconds) s:" \
      "$(value messages_per_second) msg/s, $(value row_images_per_second) rows/s," \
      "peak RSS $(value agent_peak_rss_kib) KiB, load $(load)"
    echo "$(value messages_per_second) $(value row_images_per_second) $(value agent_peak_rss_kib)" >>"$work/$w.socket"
  done
  msg_med=$(awk '{ print $1 }' "$work/$w.socket" | median)
  rows_med=$(awk '{ print $2 }' "$work/$w.socket" | median)
  s_rss=$(awk '$3 > m { m = $3 } END { print m + 0 }' "$work/$w.socket")
  printf '%-8s command-line %7.3f s vs mariadb-binlog %7.3f s = %s (goal <= 0.60), processor %6.2f s, peak %3d MiB | socket %8.0f msg/s %9.0f rows/s, peak %3d MiB\n' \
    "$w" "$d_med" "$m_med" "$ratio" "$d_cpu" $((d_rss / 1024)) "$msg_med" "$rows_med" $((s_rss / 1024)) >>"$work/summary"
done
# An idle machine cannot be had on a shared one: the single-row workload
# again with the agent, the controller and the ping-pong under real-time
# priority, which the builds around them cannot preempt.
rt_summary=
if [[ " $workloads " == *" single "* ]] && [ "${BENCH_REALTIME:-1}" = 1 ] && chrt -f 5 true 2>/dev/null; then
  echo "== single: socket mode under real-time priority, $runs runs (load $(load))"
  : >"$work/rt.socket"
  for i in $(seq 1 "$runs"); do
    rm -f "$work/agent.sock"
    chrt -f 5 "$drovane" -socket_file "$work/agent.sock" -log_file_path "$work/log" >/dev/null 2>&1 &
    agent_pid=$!
    for _ in $(seq 1 100); do [ -S "$work/agent.sock" ] && break; sleep 0.05; done
    DROVANE_BENCH_PASSWORD=$password chrt -f 5 "$controller" -socket "$work/agent.sock" -agent_pid "$agent_pid" \
      -host 127.0.0.1 -port "$port" -user "$user" -gtid "${start_gtid[single]}" -marker end_of_single \
      >"$work/rt.$i" 2>/dev/null
    kill "$agent_pid" 2>/dev/null || true
    wait "$agent_pid" 2>/dev/null || true
    agent_pid=
    v=$(sed -nE "s/^messages_per_second=//p" "$work/rt.$i")
    echo "   run $i: $v msg/s, load $(load)"
    echo "$v" >>"$work/rt.socket"
  done
  chrt -f 5 "$ping_pong" -seconds 2 >"$work/floor.rt"
  rt_floor=$(sed -nE 's/^busy_round_trips_per_second=//p' "$work/floor.rt")
  rt_summary="single-row under real-time priority: $(median <"$work/rt.socket") msg/s; busy-polling floor under it: $rt_floor round trips/s"
fi
echo "== ping-pong floor"
floor after
floor_med=$(median <"$work/floor.busy")

# ---- summary -------------------------------------------------------------------------
cat <<EOF

== results: medians of $runs runs; load average at the end $(load) on $(nproc) cores
$(cat "$work/summary")
busy-polling ping-pong floor: $floor_med round trips/s (single-row messages/s goal: >= 150000 and >= half the floor)
$rt_summary
peak resident memory goal: < 64 MiB in both modes
EOF
