#!/usr/bin/env bash
# The arcade around the game, through the real window in a virtual X display: the attract
# mode starts on an idle title and a coin pressed during it still buys a credit; a game is
# played from the keyboard and abandoned; the run's recording replays in the headless runner
# to the state the window's game ended in; --watch plays the recording back in the window
# (fast-forwarded), through the runner's states to the recorded end, and ends by itself; a run without a game leaves no file; a killed game
# keeps its run up to the last game that ended.
# usage: arcade_session.sh GAME REPLAY ASSET_DIR OUTPUT_DIR
set -euo pipefail
game=$1
replay=$2
assets=$3
out=$4
rm -rf "$out"
mkdir -p "$out"
export XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config"

# shellcheck source=tests/real_window.sh
source "$(dirname "$0")/real_window.sh"
trap rw_cleanup EXIT
rw_start_display 1280x1024
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

start_game() { rw_start_game "$assets" env SDL_AUDIODRIVER=dummy "$game" "$@"; }
# The display's picture (the window is 320 x 240 at scale 1, upright), once it has changed
# from an earlier one.
changed_from() { rw_grab_root "$2" && ! rw_same "$1" "$2"; }

start_game --attract-after 2 --scale 1
rw_wait_status mode=Title screen=live credits=0
rw_grab_root title
rw_wait_status screen=demo
rw_wait "the demonstration on the display after two idle seconds" changed_from title demo
press 5
rw_wait_status mode=Title screen=live credits=1
rw_wait "the title with a credit, not the demonstration" changed_from demo title-with-credit
rw_same title title-with-credit && fail "the coin bought a credit the title does not show"
press Return
rw_wait_status mode=Play
rw_wait_frames 8
if rw_status_says paused=1; then press Return; fi  # the held start paused the stage: resume
rw_wait_status mode=Play paused=0
rw_key keydown z
press Up
press Left
rw_key keyup z
press BackSpace
rw_wait_status mode=Title screen=live
rw_wait_status screen=demo
rw_wait "a second demonstration" changed_from title-with-credit second-demo
press x
rw_wait_status mode=Title screen=live
press Escape
rw_wait_exit
echo "the game quit with status 0"

recording=$(ls "$XDG_DATA_HOME"/arcwing/replays/*.input)
[ "$(echo "$recording" | wc -l)" = 1 ] || fail "expected one recording: $recording"
end=$(grep '^# frames: ' "$recording") || { cat "$recording"; fail "the recording has no end"; }
frames=$(echo "$end" | sed -E 's/^# frames: ([0-9]+), state ([0-9a-f]+).*/\1/')
state=$(echo "$end" | sed -E 's/^# frames: ([0-9]+), state ([0-9a-f]+).*/\2/')
echo "recorded $frames frames ending in state $state"
replayed=$("$replay" --assets "$assets" --input "$recording" --frames "$frames" --logic-only \
  --dump $((frames - 1)) --hashes-only)
grep -q "\"state\":\"$state\"" <<<"$replayed" || {
  echo "$replayed"; cat "$recording"; fail "the headless replay ends elsewhere"; }
echo "the headless runner replays it to the same state"

start_game --watch "$recording" --scale 1
press f  # fast-forward
rw_wait_exit
echo "watching ended by itself with status 0"
# What the window showed: each watched frame's state (the status log's watched=N state=H)
# is the runner's after N frames of the recording, and the last is the recorded end.
"$replay" --assets "$assets" --input "$recording" --frames "$frames" --logic-only --dump all \
  --hashes-only | sed -nE 's/^\{"frame":([0-9]+),.*"state":"([0-9a-f]+)".*/\1 \2/p' \
  >"$out/runner-states"
sed -nE 's/.* watched=([0-9]+) state=([0-9a-f]+)$/\1 \2/p' "$status_log" >"$out/watched-states"
shown=$(wc -l <"$out/watched-states")
[ "$shown" -gt 0 ] || fail "the status log shows no watched frame"
awk 'NR == FNR { runner[$1 + 1] = $2; next }
     runner[$1] != $2 { print "after " $1 " frames: " $2 ", the runner: " runner[$1]; bad++ }
     END { exit bad > 0 }' "$out/runner-states" "$out/watched-states" ||
  fail "the frames watched are not the recording's states"
[ "$(tail -n 1 "$out/watched-states")" = "$frames $state" ] ||
  fail "watching ended at $(tail -n 1 "$out/watched-states"), not the recorded end $frames $state"
echo "the $shown frames shown reach the runner's states, the last the recorded end ($frames frames)"

# A run in which no game began is not kept.
start_game --attract-after 0 --scale 1
rw_wait_status mode=Title
press 5
rw_wait_status mode=Title credits=1
press Escape
rw_wait_exit
[ "$(ls "$XDG_DATA_HOME"/arcwing/replays/*.input | wc -l)" = 1 ] || {
  ls -l "$XDG_DATA_HOME"/arcwing/replays; fail "a run without a game was kept"; }
echo "a run without a game left no file"

# Killed after a game ended: the file holds that game, and replays.
start_game --attract-after 0 --scale 1
rw_wait_status mode=Title
press 5
rw_wait_status credits=1
press Return
rw_wait_status mode=Play
rw_wait_frames 8
if rw_status_says paused=1; then press Return; fi
rw_wait_status mode=Play paused=0
rw_wait_frames 10
press BackSpace
rw_wait_status mode=Title
newest() { ls -t "$XDG_DATA_HOME"/arcwing/replays/*.input | head -n 1; }
killed=$(newest)
[ "$killed" != "$recording" ] || fail "the killed run left no file"
rw_wait "the abandoned game in the run's file" grep -q "the game is abandoned" "$killed"
rw_key keydown z  # not yet on the disk when the process dies
kill -9 "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""
x xdotool keyup z
grep -q "the game is abandoned" "$killed" || { cat "$killed"; fail "the killed run lost its game"; }
"$replay" --assets "$assets" --input "$killed" --frames 600 --logic-only --dump 599 --hashes-only \
  >/dev/null || fail "the killed run does not replay"
echo "a killed run keeps its game and replays"
