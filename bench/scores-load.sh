#!/usr/bin/env bash
# Load on the score service, on loopback, bounded in count and time: submissions taken per
# second with no worker running, verification throughput against the bare runner's, the time
# from submission to the table at half and at nine-tenths of capacity, forged runs refused,
# and nothing lost while workers are killed. Prints one table (docs/scores.md keeps figures).
#
#   bench/scores-load.sh [--build DIR] [--count N] [--seconds S]
#
# N (120) runs per phase; no phase waits longer than S (300) seconds.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build/release"
count=120
limit=300
while [[ $# -gt 0 ]]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --seconds) limit=$2; shift 2 ;;
    *) echo "scores-load.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ $count =~ ^[0-9]+$ && $limit =~ ^[0-9]+$ ]] || { echo "whole numbers, please" >&2; exit 2; }
replay="$build/tools/replay/arcwing-replay"
verifier="$build/tools/scores/arcwing-verifier"

work=$(mktemp -d /tmp/arcwing-scores-load.XXXXXX)
chmod 755 "$work"
server="$work/server"
workers=()
cleanup() {
  for pid in "${workers[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  "$here/scripts/scores-server.sh" stop --dir "$server" >/dev/null 2>&1 || true
  [[ -f $server/cluster.path ]] && rm -rf "$(cat "$server/cluster.path")"
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s.%N; }
calc() { awk "BEGIN { print $* }"; }
since() { calc "$(now) - $1"; }

"$here/scripts/scores-server.sh" start --dir "$server" --build "$build" --workers 0 \
  --per-minute 1000000 >/dev/null
address=$(cat "$server/address")
pgdata=$(cat "$server/cluster.path" 2>/dev/null || echo "$server/cluster")
pguser=$(if [[ $(id -u) -eq 0 ]]; then echo postgres; else id -un; fi)
db="host=$pgdata dbname=postgres user=$pguser"
sql() { psql "$db" -Atqc "$1"; }

start_worker() {
  "$verifier" --db "$db" --name "bench-$1" --runner "$replay" --data "$build/assets" \
    --lease-seconds 10 --wall-seconds 8 </dev/null >>"$work/workers.log" 2>&1 &
  workers[$1]=$!
}
stop_workers() {
  for pid in "${workers[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${workers[@]}"; do wait "$pid" 2>/dev/null || true; done
  workers=()
}
wait_decided() {  # until nothing is queued, within the limit; echoes the seconds taken
  local start; start=$(now)
  local deadline=$((SECONDS + limit))
  while [[ $(sql "SELECT count(*) FROM submissions WHERE state = 'queued'") != 0 ]]; do
    ((SECONDS < deadline)) || { echo "scores-load.sh: still queued after $limit s" >&2; exit 1; }
    sleep 0.05
  done
  since "$start"
}

# The runs: the autopilot's whole game (4450 frames), made
# distinct by a comment, genuine and forged.
"$replay" --data "$build/assets" --verify "$here/tests/data/replays/autopilot.input" \
  --frames 4450 --annotate "$work/genuine.run" >/dev/null
frames_per_run=4450
make_runs() {  # make_runs PREFIX N [forge]
  for ((n = 0; n < $2; n++)); do
    if [[ ${3:-} == forge ]]; then
      sed -E 's/(game over, score [0-9]+)/\19/' "$work/genuine.run"
    else
      cat "$work/genuine.run"
    fi >"$work/$1-$n.run"
    echo "# $1 $n" >>"$work/$1-$n.run"
  done
}
submit_all() {  # submit_all PREFIX N PARALLEL
  seq 0 $(($2 - 1)) | xargs -P "$3" -I{} curl -sS -o /dev/null -X POST \
    -H 'Content-Type: text/plain' --data-binary "@$work/$1-{}.run" \
    "$address/api/submissions?game=1&initials=LDT"
}

# 1. Submissions taken per second, no worker running.
make_runs intake "$count"
start=$(now)
submit_all intake "$count" 4
intake_seconds=$(since "$start")
taken=$(sql "SELECT count(*) FROM submissions")

# 2. Verification: two workers on the queue, against the bare runner on the same runs.
start_worker 1
start_worker 2
verify_seconds=$(wait_decided)
stop_workers
start=$(now)
seq 0 $((count - 1)) | xargs -P 2 -I{} "$replay" --data "$build/assets" \
  --verify "$work/intake-{}.run" >/dev/null
bare_seconds=$(since "$start")
capacity=$(calc "$count / $verify_seconds")

# 3. Submission to table at half and nine-tenths of capacity (runs a second).
latency() {  # latency PREFIX FRACTION: submits at that share of capacity; p50 and p99
  local prefix=$1 rate gap
  rate=$(calc "$capacity * $2")
  gap=$(calc "1 / $rate")
  make_runs "$prefix" "$count"
  start_worker 1
  start_worker 2
  for ((n = 0; n < count; n++)); do
    curl -sS -o /dev/null -X POST -H 'Content-Type: text/plain' \
      --data-binary "@$work/$prefix-$n.run" "$address/api/submissions?game=1&initials=LDT" &
    sleep "$gap"
  done
  wait_decided >/dev/null
  stop_workers
  sql "SELECT round(percentile_cont(0.5) WITHIN GROUP (ORDER BY extract(epoch FROM decided - submitted))::numeric * 1000)
       || ' ' || round(percentile_cont(0.99) WITHIN GROUP (ORDER BY extract(epoch FROM decided - submitted))::numeric * 1000)
       FROM submissions s JOIN recordings r ON r.sha256 = s.recording
       WHERE convert_from(r.body, 'UTF8') LIKE '%# $prefix %'"
}
read -r half_p50 half_p99 < <(latency half 0.5)
read -r most_p50 most_p99 < <(latency most 0.9)

# 4. Forged runs refused.
make_runs forged "$count" forge
submit_all forged "$count" 4
start_worker 1
start_worker 2
wait_decided >/dev/null
stop_workers

# 5. Nothing lost while a worker is killed every two seconds and started again (a job whose
# worker dies three times is given up as failed, so the kills are spaced past a verification).
make_runs killed "$count"
submit_all killed "$count" 4
start_worker 1
start_worker 2
deadline=$((SECONDS + limit))
kills=0
while [[ $(sql "SELECT count(*) FROM submissions WHERE state = 'queued'") != 0 ]] &&
  ((SECONDS < deadline)); do
  sleep 2
  victim=$((kills % 2 + 1))
  kill -KILL "${workers[$victim]}" 2>/dev/null || true
  wait "${workers[$victim]}" 2>/dev/null || true
  kills=$((kills + 1))
  start_worker "$victim"
done
wait_decided >/dev/null
stop_workers
forged_refused=$(sql "SELECT count(*) FROM submissions s JOIN recordings r ON r.sha256 = s.recording
  WHERE convert_from(r.body, 'UTF8') LIKE '%# forged %' AND s.state = 'forged'")
killed_final=$(sql "SELECT count(*) FROM submissions s JOIN recordings r ON r.sha256 = s.recording
  WHERE convert_from(r.body, 'UTF8') LIKE '%# killed %' AND s.state <> 'queued'")
killed_verified=$(sql "SELECT count(*) FROM submissions s JOIN recordings r ON r.sha256 = s.recording
  WHERE convert_from(r.body, 'UTF8') LIKE '%# killed %' AND s.state = 'verified'")
not_one=$(sql "SELECT count(*) FROM submissions WHERE verdicts <> 1")

printf '%-64s %s\n' \
  "Submissions taken per second (no workers; 4 clients)" \
  "$(calc "$taken / $intake_seconds" | xargs printf '%.0f')" \
  "Verified runs per second (2 workers)" "$(printf '%.1f' "$capacity")" \
  "Game frames verified per second per core, service" \
  "$(calc "$count * $frames_per_run / $verify_seconds / 2" | xargs printf '%.0f')" \
  "Game frames verified per second per core, bare runner" \
  "$(calc "$count * $frames_per_run / $bare_seconds / 2" | xargs printf '%.0f')" \
  "Service's cost against the bare runner" \
  "$(calc "(1 - $bare_seconds / $verify_seconds) * 100" | xargs printf '%.0f %%')" \
  "Submit to table at 1/2 capacity, p50 / p99 (ms)" "$half_p50 / $half_p99" \
  "Submit to table at 9/10 capacity, p50 / p99 (ms)" "$most_p50 / $most_p99" \
  "Forged runs refused" "$forged_refused of $count" \
  "Runs decided / verified while workers were killed ($kills kills)" \
  "$killed_final / $killed_verified of $count" \
  "Submissions without exactly one verdict" "$not_one"
