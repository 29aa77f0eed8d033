#!/usr/bin/env bash
# Starts or stops the score service on this machine from nothing: a private PostgreSQL
# cluster in a folder (reached through a socket in that folder, no TCP port), arcwing-scored
# on 127.0.0.1 with the game's page beside it, and its workers.
#
#   scripts/scores-server.sh start [--dir DIR] [--db ADDRESS] [--build DIR] [--workers N]
#                                  [--port N] [--site DIR] [--per-minute N]
#   scripts/scores-server.sh stop [--dir DIR]
#   scripts/scores-server.sh restart-db [--dir DIR]   (the private cluster only)
#   scripts/scores-server.sh status [--dir DIR]
#
# DIR (build/scores-server) keeps the cluster, the logs, the process ids and `address` (the
# service's URL). --db ADDRESS uses an existing database instead of a private cluster (a
# libpq connection string; the tables are created if missing). Extra worker options can be
# given in ARCWING_VERIFIER_OPTIONS. Run as root, the cluster runs as the `postgres` user.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
command=${1:-}
[[ $# -gt 0 ]] && shift
dir="$here/build/scores-server"
db=""
build="$here/build/release"
workers=2
port=0
site=""
per_minute=30
while [[ $# -gt 0 ]]; do
  case $1 in
    --dir) dir=$2; shift 2 ;;
    --db) db=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --workers) workers=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --site) site=$2; shift 2 ;;
    --per-minute) per_minute=$2; shift 2 ;;
    *) echo "scores-server.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ $workers =~ ^[0-9]+$ && $port =~ ^[0-9]+$ && $per_minute =~ ^[0-9]+$ ]] || {
  echo "scores-server.sh: --workers, --port and --per-minute take whole numbers" >&2; exit 2; }

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
# The cluster lives in DIR/cluster, or (run as root, when the postgres user cannot reach DIR)
# in a folder of its own under /tmp, named in DIR/cluster.path.
pgdata=$(cat "$dir/cluster.path" 2>/dev/null || echo "$dir/cluster")

# Runs a PostgreSQL program as the cluster's owner.
as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Waits (up to $1 seconds) for a command to succeed.
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      return 1
    fi
    sleep 0.1
  done
}

cluster_address() { echo "host=$pgdata dbname=postgres user=$(as_owner whoami)"; }

start_cluster() {
  mkdir -p "$pgdata"
  if [[ $(id -u) -eq 0 ]]; then
    chown postgres: "$pgdata"
    chmod 700 "$pgdata"
    if ! runuser -u postgres -- test -w "$pgdata"; then
      rmdir "$pgdata" 2>/dev/null || true
      pgdata=$(mktemp -d /tmp/arcwing-scores-cluster.XXXXXX)
      chown postgres: "$pgdata"
      echo "$pgdata" >"$dir/cluster.path"
    fi
  fi
  if [[ ! -f $pgdata/PG_VERSION ]]; then
    # Only the socket in the cluster's own folder (mode 700) reaches it: trust is safe there.
    as_owner "$pg_bin/initdb" -D "$pgdata" --auth=trust --no-instructions -E UTF8 \
      >"$dir/logs/initdb.log" 2>&1
  fi
  as_owner "$pg_bin/pg_ctl" -D "$pgdata" -l "$pgdata/server.log" -w -t 120 \
    -o "-c listen_addresses='' -c unix_socket_directories='$pgdata'" start >/dev/null
  wait_for 120 as_owner "$pg_bin/pg_isready" -h "$pgdata" -d postgres
}

stop_cluster() {
  if [[ -f $pgdata/postmaster.pid ]]; then
    as_owner "$pg_bin/pg_ctl" -D "$pgdata" -m fast -w -t 120 stop >/dev/null || true
  fi
}

# Starts a program in the background with its log and process id file.
launch() {
  local name=$1; shift
  "$@" </dev/null >"$dir/logs/$name.log" 2>&1 &
  echo $! >"$dir/$name.pid"
}

stop_process() {
  local file=$1 pid
  [[ -f $file ]] || return 0
  pid=$(cat "$file")
  if kill -TERM "$pid" 2>/dev/null; then
    wait_for 30 bash -c "! kill -0 $pid" || kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$file"
}

case $command in
  start)
    mkdir -p "$dir/logs"
    dir=$(cd "$dir" && pwd)
    pgdata=$(cat "$dir/cluster.path" 2>/dev/null || echo "$dir/cluster")
    for program in scores/arcwing-scored scores/arcwing-verifier replay/arcwing-replay; do
      [[ -x $build/tools/$program ]] || {
        echo "scores-server.sh: no $build/tools/$program: build it first" >&2; exit 1; }
    done
    if [[ -z $db ]]; then
      start_cluster
      db=$(cluster_address)
      echo private >"$dir/cluster.kind"
    else
      echo external >"$dir/cluster.kind"
    fi
    if [[ -z $site && -d $here/build/web/site ]]; then
      site="$here/build/web/site"
    fi
    rm -f "$dir/port"
    launch scored "$build/tools/scores/arcwing-scored" --db "$db" --port "$port" \
      --port-file "$dir/port" --per-minute "$per_minute" ${site:+--site "$site"}
    for ((n = 1; n <= workers; n++)); do
      # shellcheck disable=SC2086
      launch "worker-$n" "$build/tools/scores/arcwing-verifier" --db "$db" --name "worker-$n" \
        --runner "$build/tools/replay/arcwing-replay" --data "$build/assets" \
        ${ARCWING_VERIFIER_OPTIONS:-}
    done
    if ! wait_for 120 test -s "$dir/port"; then
      echo "scores-server.sh: the service did not start; see $dir/logs/scored.log" >&2
      exit 1
    fi
    address="http://127.0.0.1:$(cat "$dir/port")"
    wait_for 120 curl -fsS "$address/api/health"
    echo "$address" >"$dir/address"
    echo "score service at $address (table: $address/table)"
    ;;
  stop)
    for file in "$dir"/worker-*.pid "$dir/scored.pid"; do
      [[ -e $file ]] && stop_process "$file"
    done
    if [[ $(cat "$dir/cluster.kind" 2>/dev/null) == private ]]; then
      stop_cluster
    fi
    rm -f "$dir/address" "$dir/port"
    ;;
  restart-db)
    as_owner "$pg_bin/pg_ctl" -D "$pgdata" -l "$pgdata/server.log" -m fast -w -t 120 \
      -o "-c listen_addresses='' -c unix_socket_directories='$pgdata'" restart >/dev/null
    wait_for 120 as_owner "$pg_bin/pg_isready" -h "$pgdata" -d postgres
    ;;
  status)
    for file in "$dir"/*.pid; do
      [[ -e $file ]] || continue
      name=$(basename "$file" .pid)
      if kill -0 "$(cat "$file")" 2>/dev/null; then echo "$name running"; else echo "$name gone"; fi
    done
    [[ -f $dir/address ]] && echo "address $(cat "$dir/address")"
    ;;
  *)
    sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
