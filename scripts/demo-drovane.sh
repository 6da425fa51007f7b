#!/usr/bin/env bash
# Streams the throwaway server's binlog through drovane in command-line mode
# and stops it once the last transaction has been printed.
#
#   demo-drovane.sh "port=P socket=S user=U password=W pid=N"
#
# The password is handed to drovane only; it is never echoed.
set -euo pipefail
cd "$(dirname "$0")/.."

info=${1:?usage: demo-drovane.sh "port=.. socket=.. user=.. password=.. pid=.."}
field() { sed -nE "s/.*(^| )$1=([^ ]+).*/\2/p" <<<"$info"; }
port=$(field port)
sock=$(field socket)
user=$(field user)
password=$(field password)
drovane=${DROVANE:-build/release/drovane/drovane}

last=$(mariadb --no-defaults --socket="$sock" -uroot -N -B -e 'SELECT @@gtid_binlog_pos')
out=$(mktemp /tmp/drovane-demo-out-XXXXXX)
trap 'rm -f "$out"' EXIT

echo "== drovane -host 127.0.0.1 -port $port -user $user -password *** -gtid '' (until $last is printed)"
"$drovane" -host 127.0.0.1 -port "$port" -user "$user" -password "$password" -gtid '' >"$out" 2>&1 &
pid=$!

# Wait until the last GTID and the event group after it are on the output.
for _ in $(seq 1 300); do
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  if grep -q "^GTID: $last\$" "$out" &&
     awk -v g="GTID: $last" '$0 == g { seen = 1 } seen && /^=== (XIDEvent|QueryEvent) ===$/ { found = 1 } END { exit !found }' "$out"; then
    break
  fi
  sleep 0.1
done

status=0
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid"  # a clean stop: drovane exits with status 0
  wait "$pid" || status=$?
else
  wait "$pid" || status=$?
  echo "== drovane ended before the last transaction was printed" >&2
  [ "$status" -ne 0 ] || status=1
fi
cat "$out"
if [ "$status" -ne 0 ]; then
  echo "== drovane failed (exit status $status)" >&2
  exit 1
fi
echo "== drovane stopped after the last transaction ($last), exit status 0"
