#!/usr/bin/env bash
# A throwaway MariaDB server for tests and the demo.
#
#   mariadb-sandbox.sh start DIR   initialise DIR, start mariadbd on a private
#                                  socket and a free loopback port, print
#                                  "port=P socket=S user=U password=W pid=N"
#   mariadb-sandbox.sh stop DIR    stop the server started in DIR, remove DIR
#   mariadb-sandbox.sh restart DIR PORT
#                                  stop the server started in DIR and start it
#                                  again on the same data, socket and port
#
# The server logs in ROW format with full images under a GTID domain; a
# replication user (REPL_USER / REPL_PASSWORD, defaults below) is created.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

repl_user=${REPL_USER:-drovane}
repl_password=${REPL_PASSWORD:-drovane-secret}

# A loopback port no socket uses, below the range the system hands out to
# outgoing connections. (Written without starting an interpreter: that took
# seconds of a start on a loaded machine.)
free_port() {
  local port hex
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 12000))
    printf -v hex ':%04X ' "$port"
    if ! grep -qs "$hex" /proc/net/tcp /proc/net/tcp6; then
      echo "$port"; return 0
    fi
  done
  echo "$port"
}

# Stops the server of "$dir" (TERM, then KILL after 10 s).
end_server() {
  local pidfile="$dir/mariadbd.pid"
  if [ -f "$pidfile" ]; then
    local pid
    pid=$(cat "$pidfile")
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
}

# Kills the server of "$dir" and removes "$dir": its data is thrown away, so
# it needs no clean shutdown (which takes seconds).
stop_server() {
  local pidfile="$dir/mariadbd.pid"
  if [ -f "$pidfile" ]; then
    local pid
    pid=$(cat "$pidfile")
    kill -KILL "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  fi
  rm -rf "$dir"
}

launch_server() {
  mariadbd --no-defaults --datadir="$dir/data" --user="$(id -un)" \
    --socket="$sock" --port="$port" --bind-address=127.0.0.1 --tmpdir="$dir/tmp" \
    --pid-file="$dir/mariadbd.pid" --log-error="$dir/error.log" \
    --log-bin="$dir/data/binlog" --binlog-format=ROW --binlog-row-image=FULL \
    --server-id=1 --gtid-domain-id=0 --skip-name-resolve \
    --innodb-buffer-pool-size=32M --innodb-log-file-size=16M \
    --max-allowed-packet=64M --performance-schema=OFF \
    >"$dir/mariadbd.out" 2>&1 &
  echo $! >"$dir/mariadbd.pid"
}

# Waits up to 30 s for the server to answer; marks "$dir/died" when it exited.
# The server makes its socket file when it is about to take connections; a
# client is tried only from then on.
wait_for_server() {
  for _ in $(seq 1 300); do
    if [ -S "$sock" ] && mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then
      return 0
    fi
    if ! kill -0 "$(cat "$dir/mariadbd.pid")" 2>/dev/null; then
      touch "$dir/died"; return 1
    fi
    sleep 0.1
  done
  return 1
}

# The data directory a new server starts from: mariadb-install-db's output,
# made once per server version and user and copied for every server (the
# bootstrap costs several seconds, the copy a fraction of one). It is built
# aside and renamed into place, so a half-made one is never used.
install_options=(--auth-root-authentication-method=normal --skip-test-db
  --innodb-buffer-pool-size=32M --innodb-log-file-size=16M --performance-schema=OFF)
template_data() {
  local key root lock
  key=$( { stat -Lc '%n %s %Y' "$(command -v mariadbd)"; printf '%s\n' "${install_options[@]}"; } | cksum | cut -d' ' -f1)
  root=${SANDBOX_TEMPLATE_ROOT:-${TMPDIR:-/tmp}}
  template="$root/mariadb-sandbox-template-$(id -u)-$key"
  [ -f "$template/complete" ] && return 0
  lock="$template.lock"
  exec {lock_fd}>"$lock"
  flock "$lock_fd"
  if [ ! -f "$template/complete" ]; then
    local work="$template.new.$$"
    rm -rf "$work"
    mkdir -p "$work/tmp"
    mariadb-install-db --no-defaults --datadir="$work/data" --user="$(id -un)" \
      --tmpdir="$work/tmp" "${install_options[@]}" >"$work/install.log" 2>&1 || {
        cat "$work/install.log" >&2; rm -rf "$work"; flock -u "$lock_fd"; return 1; }
    touch "$work/complete"
    rm -rf "$template"
    mv "$work" "$template"
  fi
  flock -u "$lock_fd"
  exec {lock_fd}>&-
}

case "$cmd" in
start)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  port=$(free_port)
  sock="$dir/mysqld.sock"
  # A private temporary directory: servers running side by side must not
  # share temporary table files.
  mkdir -p "$dir/tmp"
  template_data || { rm -rf "$dir"; exit 1; }
  cp -a "$template/data" "$dir/data" || { rm -rf "$dir"; exit 1; }
  # The port is picked free just before the server binds it; another process
  # may take it in between, so a server that dies at start-up is retried on
  # a new port.
  up=""
  for attempt in 1 2 3; do
    [ "$attempt" -eq 1 ] || port=$(free_port)
    launch_server
    if wait_for_server; then up=1; break; fi
    [ -f "$dir/died" ] || break
    rm -f "$dir/died"
  done
  if [ -z "$up" ]; then
    echo "mariadb-sandbox: server did not come up" >&2
    cat "$dir/error.log" >&2; stop_server; exit 1
  fi
  mariadb --no-defaults --socket="$sock" -uroot <<SQL
CREATE USER '$repl_user'@'%' IDENTIFIED BY '$repl_password';
GRANT ALL PRIVILEGES ON *.* TO '$repl_user'@'%';
FLUSH PRIVILEGES;
SQL
  # When SANDBOX_OWNER_PID is set, a watcher stops the server once that
  # process is gone, so a crashed test leaves no server behind.
  if [ -n "${SANDBOX_OWNER_PID:-}" ]; then
    setsid bash -c '
      owner=$1; dir=$2; script=$3
      while kill -0 "$owner" 2>/dev/null && [ -d "$dir" ]; do sleep 1; done
      [ -d "$dir" ] && bash "$script" stop "$dir"
    ' watcher "$SANDBOX_OWNER_PID" "$dir" "$(cd "$(dirname "$0")" && pwd)/$(basename "$0")" </dev/null >/dev/null 2>&1 &
  fi
  echo "port=$port socket=$sock user=$repl_user password=$repl_password pid=$(cat "$dir/mariadbd.pid")"
  ;;
stop)
  stop_server
  ;;
restart)
  port=${3:?usage: $0 restart DIR PORT}
  dir=$(cd "$dir" && pwd)
  sock="$dir/mysqld.sock"
  end_server
  launch_server
  wait_for_server || { cat "$dir/error.log" >&2; exit 1; }
  echo "pid=$(cat "$dir/mariadbd.pid")"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
