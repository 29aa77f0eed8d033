#!/usr/bin/env bash
# The score service end to end: a private PostgreSQL cluster, arcwing-scored and two workers
# started by scripts/scores-server.sh; genuine runs (the golden replays, a fresh autopilot
# game) enter the table with their scores, forged ones are refused with their reasons, and
# with a worker killed mid-job and PostgreSQL restarted every submission still ends in
# exactly one final state. It waits for conditions, never for set times; every wait is
# bounded.
#
#   tests/scores_service.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

src=$1
build=$2
replay="$build/tools/replay/arcwing-replay"
wait_seconds=${ARCWING_WAIT_SECONDS:-180}

work=$(mktemp -d /tmp/arcwing-scores-test.XXXXXX)
chmod 755 "$work"  # run as root, the cluster's owner (postgres) works in a folder inside
server="$work/server"
cleanup() {
  "$src/scripts/scores-server.sh" stop --dir "$server" >/dev/null 2>&1 || true
  if [[ -f $server/cluster.path ]]; then
    rm -rf "$(cat "$server/cluster.path")"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$server"/logs/*.log; do
    [[ -f $log ]] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

# Waits up to $1 seconds for a command to succeed.
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

field() {  # field FILE KEY...: a value from a JSON document
  python3 - "$@" <<'EOF'
import json, sys
value = json.load(open(sys.argv[1]))
for key in sys.argv[2:]:
    value = value[int(key)] if isinstance(value, list) else value[key]
print(value if not isinstance(value, bool) else str(value).lower())
EOF
}

frames_of() { awk '/^frames /{print $2}' "$src/tests/data/replays/$1.checkpoints"; }

annotate() {  # annotate INPUT FRAMES OUT
  "$replay" --data "$build/assets" --verify "$1" --frames "$2" --annotate "$3" >/dev/null ||
    fail "the runner cannot annotate $1"
}

# The runs: each golden replay and a fresh autopilot game, as the game would record them.
for golden in autopilot barrage session stage2-wipeout; do
  annotate "$src/tests/data/replays/$golden.input" "$(frames_of "$golden")" "$work/$golden.run"
done
"$replay" --data "$build/assets" --autopilot --frames 4600 --record "$work/fresh.input" \
  >/dev/null || fail "the autopilot does not play"
annotate "$work/fresh.input" 4600 "$work/fresh.run"

echo "ok: the runs are made (${SECONDS} s)"
# A killed worker's job waits for its lease to run out: short leases keep the test short.
export ARCWING_VERIFIER_OPTIONS="--lease-seconds 30 --wall-seconds 25 --cpu-seconds 20"
"$src/scripts/scores-server.sh" start --dir "$server" --build "$build" --workers 2 \
  --per-minute 80 >/dev/null || fail "the service does not start"
address=$(cat "$server/address")
pgdata=$(cat "$server/cluster.path" 2>/dev/null || echo "$server/cluster")
pguser=$(if [[ $(id -u) -eq 0 ]]; then echo postgres; else id -un; fi)
sql() { psql "host=$pgdata dbname=postgres user=$pguser" -Atqc "$1"; }

# submit NAME FILE [GAME]: posts a run; its answer in $work/NAME.answer, its status echoed.
submit() {
  local initials
  initials=T$(printf %s "${1:0:2}" | tr 'a-z-' 'A-Z.')
  curl -sS -o "$work/$1.answer" -w '%{http_code}' -X POST -H 'Content-Type: text/plain' \
    -H "X-Arcwing-Player: ${player_key:-test-player-key-0001}" --data-binary "@$2" \
    "$address/api/submissions?game=${3:-1}&initials=$initials" || true
}
decided() {  # decided NAME ID: the submission's state is in NAME.state, and final
  curl -fsS "$address/api/submissions/$2" >"$work/$1.state" &&
    ! grep -q '"state":"queued"' "$work/$1.state"
}
final_state() {  # final_state NAME: waits for the verdict of a submission; echoes its state
  local id
  id=$(field "$work/$1.answer" submission id)
  wait_for "$wait_seconds" decided "$1" "$id" ||
    fail "submission $1 ($id) has no verdict within $wait_seconds s"
  field "$work/$1.state" state
}
leased() { [[ -n $(sql "SELECT lease_owner FROM submissions WHERE id = $1 AND state = 'queued'") ]]; }
none_queued() { [[ $(sql "SELECT count(*) FROM submissions WHERE state = 'queued'") == 0 ]]; }
expect() {  # expect NAME STATUS STATE REASON-PART
  local name=$1 status=$2 state=$3 reason=$4 got
  [[ ${statuses[$name]} == "$status" ]] ||
    fail "$name: HTTP ${statuses[$name]}, not $status: $(cat "$work/$name.answer")"
  if [[ $status == 202 ]]; then
    got=$(final_state "$name")
    [[ $got == "$state" ]] || fail "$name: $got, not $state: $(cat "$work/$name.state")"
    [[ $(field "$work/$name.state" reason) == *"$reason"* ]] ||
      fail "$name: the reason is not \"$reason\": $(cat "$work/$name.state")"
  else
    grep -qF -- "$reason" "$work/$name.answer" ||
      fail "$name: no \"$reason\" in $(cat "$work/$name.answer")"
  fi
  echo "ok: $name: $status $state"
}

# The forgeries, each of the autopilot's run.
genuine="$work/autopilot.run"
python3 - "$genuine" "$work" <<'EOF'
import re, sys
text = open(sys.argv[1]).read()
out = sys.argv[2]
def write(name, t):
    assert t != text, name
    open(f"{out}/{name}.run", "w").write(t)
write("score", re.sub(r"(game over, score )(\d+)", lambda m: m[1] + str(int(m[2]) + 1), text, 1))
write("state", re.sub(r"(state [0-9a-f]{15})([0-9a-f])",
                      lambda m: m[1] + ("1" if m[2] == "0" else "0"), text, 1))
write("moved", re.sub(r"\n(1\d\d)( \d+ up\n)", lambda m: "\n%d%s" % (int(m[1]) + 1, m[2]), text, 1))
write("truncated", text[: text.index("# frame", text.index("a game begins") + 20) - 200])
# Past the five hours a verification plays, within the ten hours a recording may hold.
write("beyond", re.sub(r"(# frames: )\d+", r"\g<1>2000000", text, 1))
write("version", re.sub(r"(# Arcwing )[^,]+", r"\g<1>99.1", text, 1))
write("badline", re.sub(r"\n\d+ \d+ down\n", "\n12 99 down\n", text, 1))
EOF
head -c $((5 * 1024 * 1024)) /dev/zero | tr '\0' '#' >"$work/oversized.run"

declare -A statuses
for name in autopilot barrage session stage2-wipeout fresh score state moved truncated beyond \
  version badline oversized; do
  statuses[$name]=$(submit "$name" "$work/$name.run")
done
cp "$genuine" "$work/duplicate.run"
expect autopilot 202 verified ""
statuses[duplicate]=$(submit duplicate "$work/duplicate.run")

for golden in autopilot barrage session stage2-wipeout fresh; do
  expect "$golden" 202 verified ""
done
expect score 202 forged "the recording claims game over on frame"
expect state 202 forged "the run ends in state"
expect moved 202 forged "the run ends in state"
expect beyond 202 too-long "past the limit"
expect truncated 400 "" "does not claim a game 1"
expect badline 400 "" "is not a button number"
expect oversized 413 "" "over the limit"
expect version 200 "" "unverifiable"
expect duplicate 200 "" '"duplicate":true'
grep -q '"state":"verified"' "$work/duplicate.answer" || fail "a duplicate gets the existing verdict"

# The table: every genuine run with its replayed score, and its recording by hash.
curl -fsS "$address/api/table" >"$work/table.json" || fail "no table"
for golden in autopilot barrage session stage2-wipeout fresh; do
  score=$(grep -o 'score [0-9]*' "$work/$golden.run" | tail -n 1 | cut -d' ' -f2)
  hash=$(sha256sum "$work/$golden.run" | cut -d' ' -f1)
  grep -q "\"score\":$score,\"game\":1,\"recording\":\"$hash\"" "$work/table.json" ||
    fail "$golden (score $score) is not in the table: $(cat "$work/table.json")"
  curl -fsS "$address/api/recordings/$hash" | cmp -s - "$work/$golden.run" ||
    fail "the recording of $golden is not given back as it was sent"
done
[[ $(grep -o '"rank"' "$work/table.json" | wc -l) -eq 5 ]] || fail "forged runs in the table"
curl -fsS "$address/table" | grep -q 'replay-verified' || fail "no plain table page"
echo "ok: the table holds the five genuine runs (${SECONDS} s)"

# A worker killed while it replays a long run, then PostgreSQL restarted with jobs queued:
# every submission still ends in exactly one final state.
killed=""
for games in 6 12 24; do
  # The autopilot's game played again and again: each begins on a fresh coin and start.
  awk -v games="$games" '/^[0-9]/ { event[++n] = $0 }
    END { for (k = 0; k < games; k++) for (i = 1; i <= n; i++) {
      split(event[i], f, " "); print f[1] + k * 4500, f[2], f[3] } }' \
    "$src/tests/data/replays/autopilot.input" >"$work/long-$games.input"
  annotate "$work/long-$games.input" $((games * 4500)) "$work/long-$games.run"
  statuses[long-$games]=$(submit "long-$games" "$work/long-$games.run")
  [[ ${statuses[long-$games]} == 202 ]] || fail "the long run is refused"
  id=$(field "$work/long-$games.answer" submission id)
  if wait_for 60 leased "$id"; then
    owner=$(sql "SELECT lease_owner FROM submissions WHERE id = $id AND state = 'queued'")
    if [[ -n $owner ]]; then
      kill -KILL "$(cat "$server/$owner.pid")"
      killed=$id
      echo "ok: $owner killed while it verifies submission $id ($games games)"
      break
    fi
  fi
done
[[ -n $killed ]] || fail "no worker was caught mid-job (each long run ended first)"
for n in 1 2 3 4 5 6; do
  sed "\$a # copy $n" "$work/barrage.run" >"$work/copy-$n.run"
  sed "\$a # copy $n" "$work/score.run" >"$work/forged-$n.run"
  statuses[copy-$n]=$(submit "copy-$n" "$work/copy-$n.run")
  statuses[forged-$n]=$(submit "forged-$n" "$work/forged-$n.run")
done
"$src/scripts/scores-server.sh" restart-db --dir "$server" || fail "PostgreSQL does not restart"
echo "ok: PostgreSQL restarted"
for n in 1 2 3 4 5 6; do
  expect "copy-$n" 202 verified ""
  expect "forged-$n" 202 forged "the recording claims game over on frame"
done
wait_for "$wait_seconds" none_queued ||
  fail "submissions left queued: $(sql "SELECT id, attempts, lease_owner FROM submissions WHERE state = 'queued'")"
[[ $(sql "SELECT state FROM submissions WHERE id = $killed") == verified ]] ||
  fail "the killed worker's job: $(sql "SELECT state, reason, attempts FROM submissions WHERE id = $killed")"
[[ $(sql "SELECT attempts FROM submissions WHERE id = $killed") -ge 2 ]] ||
  fail "the killed worker's job was not claimed again"
[[ $(sql "SELECT count(*) FROM submissions WHERE verdicts <> 1") == 0 ]] ||
  fail "a submission without exactly one verdict"
accepted=0
for name in "${!statuses[@]}"; do
  # Kept: every 202, and the unverifiable run's 200 (a duplicate's 200 keeps nothing new).
  if [[ ${statuses[$name]} == 202 || $name == version ]]; then
    accepted=$((accepted + 1))
  fi
done
[[ $(sql "SELECT count(*) FROM submissions") == "$accepted" ]] ||
  fail "$accepted submissions accepted, $(sql "SELECT count(*) FROM submissions") kept"
echo "ok: $accepted submissions, each with exactly one final state"

# Too many submissions from one player key: 429, and nothing kept of the refused ones. The 81
# go eight at a time, so that they fall within the minute on a busy machine too (one after the
# other they took more than a minute at a load average of 17, and the limit was never reached).
player_key=test-player-key-rate
for n in $(seq 1 81); do
  sed "\$a # rate $n" "$work/version.run" >"$work/rate$n.run"
  submit "rate$n" "$work/rate$n.run" >"$work/rate$n.status" &
  if ((n % 8 == 0)); then wait; fi
done
wait
limited=0
accepted=0
for n in $(seq 1 81); do
  status=$(cat "$work/rate$n.status")
  case $status in
    200) accepted=$((accepted + 1)) ;;
    429)
      limited=$((limited + 1))
      grep -q "too many submissions" "$work/rate$n.answer" || fail "the 429 does not say why"
      ;;
    *) fail "a submission within the limit: $status $(cat "$work/rate$n.answer")" ;;
  esac
done
((limited > 0)) || fail "no 429 after 81 submissions in a minute"
kept=$(sql "SELECT count(*) FROM submissions WHERE player = encode(sha256('$player_key'::bytea), 'hex')")
[[ $kept == "$accepted" ]] || fail "$accepted submissions accepted from the key, $kept kept"
echo "ok: $limited of 81 submissions in a minute refused with 429, the $accepted others kept"
echo "PASS (${SECONDS} s)"
