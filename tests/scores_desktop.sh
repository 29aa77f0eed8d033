#!/usr/bin/env bash
# The desktop program and the score service end to end: a private PostgreSQL cluster, the
# service and two workers (scripts/scores-server.sh). While nothing listens at the service's
# address, a recorded run sent with `arcwing --submit` waits in the player's outbox, and a game
# played in the window (in a virtual display) to its initials goes there too: the game plays
# on, and its recording replays to the state the game reached. The service comes up; the game,
# started again, sends both by itself, and the table lists them replay-verified under the
# player's key. `arcwing --submit` of a run the player's table of high scores names prints its
# verdict and exits 0; a run the service refuses is set aside with the reason. Every wait is
# for a condition, bounded.
#
#   tests/scores_desktop.sh SOURCE_DIR BUILD_DIR GAME ASSET_DIR
set -euo pipefail

src=$1
build=$2
game=$3
assets=$4
replay="$build/tools/replay/arcwing-replay"
wait_seconds=${ARCWING_WAIT_SECONDS:-180}

out=$(mktemp -d /tmp/arcwing-scores-desktop.XXXXXX)
chmod 755 "$out"  # run as root, the cluster's owner (postgres) works in a folder inside
server="$out/server"
# shellcheck source=tests/real_window.sh
source "$src/tests/real_window.sh"
cleanup() {
  rw_cleanup || true
  "$src/scripts/scores-server.sh" stop --dir "$server" >/dev/null 2>&1 || true
  if [[ -f $server/cluster.path ]]; then
    rm -rf "$(cat "$server/cluster.path")"
  fi
  rm -rf "$out"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$server"/logs/*.log "$out"/*.log; do
    [[ -f $log ]] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# The player's files live in the test's folder.
export XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config"
export SDL_AUDIODRIVER=dummy
replays="$XDG_DATA_HOME/arcwing/replays"
outbox="$XDG_DATA_HOME/arcwing/outbox"
settings="$XDG_CONFIG_HOME/arcwing/arcwing.ini"
mkdir -p "$replays" "$(dirname "$settings")"
service_is() { printf '[scores]\nservice = %s\n' "$1" >"$settings"; }

# Two runs as the game records them: the golden autopilot game, and a fresh one.
frames=$(awk '/^frames /{print $2}' "$src/tests/data/replays/autopilot.checkpoints")
first="$replays/2026-12-18_02-00-00.input"
second="$replays/2026-12-18_02-10-00.input"
"$replay" --data "$assets" --verify "$src/tests/data/replays/autopilot.input" --frames "$frames" \
  --annotate "$first" >/dev/null || fail "the runner cannot annotate the autopilot's run"
"$replay" --data "$assets" --autopilot --frames 4600 --record "$out/fresh.input" >/dev/null ||
  fail "the autopilot does not play"
"$replay" --data "$assets" --verify "$out/fresh.input" --frames 4600 --annotate "$second" \
  >/dev/null || fail "the runner cannot annotate the fresh run"
score_of() { sed -n 's/^# frame [0-9]*: game over, score \([0-9]*\)$/\1/p' "$1" | head -1; }
begun_at() { sed -n 's/^# frame \([0-9]*\): a game begins$/\1/p' "$1" | head -1; }

# 1. Nothing listens where the service is said to be: the run waits in the outbox.
closed_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
service_is "http://127.0.0.1:$closed_port"
status=0
"$game" --submit "$first" --game 1 >"$out/down.out" 2>"$out/down.err" || status=$?
[[ $status == 1 ]] || fail "--submit with the service down exits $status, not 1: $(cat "$out/down.err")"
grep -q "waits in $outbox" "$out/down.err" || fail "no word of the outbox: $(cat "$out/down.err")"
[[ $(ls "$outbox") == "2026-12-18_02-00-00-game1.submission" ]] ||
  fail "the outbox holds: $(ls "$outbox")"
key=$(cat "$XDG_DATA_HOME/arcwing/player-key")
[[ ${#key} == 32 && $(stat -c %a "$XDG_DATA_HOME/arcwing/player-key") == 600 ]] ||
  fail "the player key is not 32 characters, mode 600"
echo "ok: with the service down, the run waits in the outbox"

# 2. The game in a virtual display, the service still down: a game is played to its initials,
# the game plays on, the outbox keeps the game, and its recording replays to the very state
# the game reached.
rw_start_display 1280x800
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
rw_start_game "$assets" "$game" --attract-after 0
rw_wait_status mode=Title
press 5
rw_wait_status credits=1
press Return
rw_wait_status mode=Play
rw_wait_frames 8
if rw_status_says paused=1; then tap p; fi
rw_wait_status mode=Play paused=0
rw_key keydown z  # fire held; standing still, the ship is lost every few seconds
rw_wait_status screen=initials
rw_key keyup z
press Return  # the letters as they stand
entries() { ls "$outbox" | grep -c 'game1\.submission$' || true; }
two_entries() { [[ $(entries) == 2 ]]; }
wait_for "$wait_seconds" two_entries || fail "the played game is not in the outbox: $(ls "$outbox")"
rw_wait_status mode=Title
rw_game_running || fail "the game stopped without its service"
kill -TERM "$game_pid"
wait "$game_pid" || fail "the game did not quit cleanly on SIGTERM"
game_pid=""
played=$(ls "$replays" | grep -v -e 02-00-00 -e 02-10-00 | head -1)
[[ -n $played ]] || fail "the played game was not recorded"
played_entry="$outbox/${played%.input}-game1.submission"
[[ -f $played_entry ]] || fail "no outbox entry for $played: $(ls "$outbox")"
played_score=$(sed -n 's/^score //p' "$played_entry")
grep -q '^initials AAA$' "$played_entry" || fail "the entry's initials: $(head -4 "$played_entry")"
"$replay" --data "$assets" --verify "$replays/$played" >"$out/played.verify" ||
  fail "the played run does not verify: $(cat "$out/played.verify")"
grep -q '"verdict":"verified"' "$out/played.verify" ||
  fail "the played run does not replay to its state: $(cat "$out/played.verify")"
echo "ok: with no service listening the game played, kept its game ($played_score) in the outbox, and its run replays identically"

# 3. The service comes up; the game sends what waits, by itself, while it shows its title.
"$src/scripts/scores-server.sh" start --dir "$server" --build "$build" --workers 2 >/dev/null ||
  fail "the service does not start"
address=$(cat "$server/address")
service_is "$address"
rw_start_game "$assets" "$game" --attract-after 0
outbox_empty() { [[ -z $(ls "$outbox") ]]; }
# The failed tries asked for half a minute's wait: the game keeps it, then sends.
wait_for $((wait_seconds + 60)) outbox_empty || fail "the game did not send the waiting runs"
in_table() {  # in_table SCORE: a verified row with that score and the player's key
  curl -fsS "$address/api/table" >"$out/table.json" &&
    python3 - "$out/table.json" "$1" "$key" <<'PY'
import hashlib, json, sys
rows = json.load(open(sys.argv[1]))["rows"]
player = hashlib.sha256(sys.argv[3].encode()).hexdigest()[:8]
sys.exit(0 if any(r["score"] == int(sys.argv[2]) and r["player"] == player for r in rows) else 1)
PY
}
for score in "$(score_of "$first")" "$played_score"; do
  wait_for "$wait_seconds" in_table "$score" ||
    fail "the run of $score sent by the game is not in the table: $(cat "$out/table.json")"
done
kill -TERM "$game_pid"
wait "$game_pid" || fail "the game did not quit cleanly on SIGTERM"
game_pid=""
grep -q "went to the score service: submission" "$game_log" ||
  fail "the game did not say it sent the runs: $(cat "$game_log")"
echo "ok: the game sent the waiting runs once the service was up, and the table lists them"

# 4. --submit of a run the table of high scores names: its verdict, exit status 0.
printf '# Arcwing high scores\n%s A-C 2026-12-18 %s %s\n' "$(score_of "$second")" \
  "$(basename "$second")" "$(begun_at "$second")" >"$XDG_DATA_HOME/arcwing/scores"
"$game" --submit "$second" >"$out/up.out" 2>"$out/up.err" ||
  fail "--submit exits $?: $(cat "$out/up.out" "$out/up.err")"
grep -q "^game 1 (A-C, $(score_of "$second")): verified" "$out/up.out" ||
  fail "--submit printed: $(cat "$out/up.out" "$out/up.err")"
outbox_empty || fail "the outbox keeps a sent run: $(ls "$outbox")"
echo "ok: --submit printed the verdict: $(cat "$out/up.out")"

# 5. A run the service refuses (a line the game's reader refuses): set aside with the reason,
# never sent again.
python3 - "$first" "$out/badline.input" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
open(sys.argv[2], "w").write(re.sub(r"\n\d+ \d+ down\n", "\n12 99 down\n", text, 1))
PY
status=0
"$game" --submit "$out/badline.input" --game 1 >"$out/bad.out" 2>"$out/bad.err" || status=$?
[[ $status == 1 ]] || fail "--submit of a refused run exits $status, not 1: $(cat "$out/bad.err")"
[[ $(ls "$outbox") == "badline-game1.refused" ]] || fail "the outbox holds: $(ls "$outbox")"
grep -q '^refused HTTP 400: line ' "$outbox/badline-game1.refused" ||
  fail "no reason kept: $(head -9 "$outbox/badline-game1.refused")"
echo "ok: a refused run is set aside with its reason: $(sed -n 's/^refused //p' "$outbox/badline-game1.refused")"
