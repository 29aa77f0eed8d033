#!/usr/bin/env bash
# The arcade around the game, through the real window in a virtual X display: the attract
# mode starts on an idle title and a coin pressed during it still buys a credit; a game is
# played from the keyboard and abandoned; the run's recording replays in the headless runner
# to the state the window's game ended in; --watch plays the recording back in the window
# (fast-forwarded) and ends by itself; a run without a game leaves no file; a killed game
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

display=":$((500 + RANDOM % 400))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
game_pid=""
trap 'if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi; kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

start_game() {  # arguments for the game; sets game_pid and window
  (cd "$assets" && SDL_AUDIODRIVER=dummy exec "$game" "$@") >>"$out/game.log" 2>&1 &
  game_pid=$!
  window=""
  for _ in $(seq 300); do
    window=$(xdotool search --name '^Arcwing' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "the game window never appeared"; cat "$out/game.log"; exit 1; }
  xdotool mousemove 10 10 windowfocus "$window" 2>/dev/null || true
}
wait_for_exit() {  # seconds
  for _ in $(seq $(($1 * 10))); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$game_pid" 2>/dev/null; then echo "the game did not end"; cat "$out/game.log"; exit 1; fi
  wait "$game_pid"
}
press() { xdotool keydown "$1"; sleep 0.25; xdotool keyup "$1"; sleep 0.25; }
shot() { xwd -root -silent >"$out/$1.xwd"; }
differ() { ! cmp -s "$out/$1.xwd" "$out/$2.xwd"; }

start_game --attract-after 2 --scale 1
sleep 1
shot title
sleep 3
shot demo
differ title demo || { echo "no demonstration after two idle seconds"; exit 1; }
press 5
sleep 0.5
shot title-with-credit
differ demo title-with-credit || { echo "the coin did not end the demonstration"; exit 1; }
differ title title-with-credit || { echo "the coin bought no credit"; exit 1; }
press Return
press Return  # the start key still held when the stage begins pauses it: resume
xdotool keydown z
press Up
press Left
sleep 1
xdotool keyup z
press BackSpace
sleep 3.5
shot second-demo
differ title-with-credit second-demo || { echo "no second demonstration"; exit 1; }
press x
sleep 0.5
press Escape
wait_for_exit 15
echo "the game quit with status 0"

recording=$(ls "$XDG_DATA_HOME"/arcwing/replays/*.input)
[ "$(echo "$recording" | wc -l)" = 1 ] || { echo "expected one recording: $recording"; exit 1; }
end=$(grep '^# frames: ' "$recording") || { echo "the recording has no end"; cat "$recording"; exit 1; }
frames=$(echo "$end" | sed -E 's/^# frames: ([0-9]+), state ([0-9a-f]+).*/\1/')
state=$(echo "$end" | sed -E 's/^# frames: ([0-9]+), state ([0-9a-f]+).*/\2/')
echo "recorded $frames frames ending in state $state"
replayed=$("$replay" --assets "$assets" --input "$recording" --frames "$frames" --logic-only \
  --dump $((frames - 1)) --hashes-only)
echo "$replayed" | grep -q "\"state\":\"$state\"" || {
  echo "the headless replay ends elsewhere:"; echo "$replayed"; cat "$recording"; exit 1; }
echo "the headless runner replays it to the same state"

start_game --watch "$recording" --scale 1
press f  # fast-forward
wait_for_exit 60
echo "watching ended by itself with status 0"

# A run in which no game began is not kept.
start_game --attract-after 0 --scale 1
sleep 1
press 5
press Escape
wait_for_exit 15
[ "$(ls "$XDG_DATA_HOME"/arcwing/replays/*.input | wc -l)" = 1 ] || {
  echo "a run without a game was kept"; ls -l "$XDG_DATA_HOME"/arcwing/replays; exit 1; }
echo "a run without a game left no file"

# Killed after a game ended: the file holds that game, and replays.
start_game --attract-after 0 --scale 1
sleep 1
press 5
press Return
press Return
sleep 1
press BackSpace
sleep 0.5
xdotool keydown z  # not yet on the disk when the process dies
sleep 0.5
kill -9 "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""
killed=$(ls -t "$XDG_DATA_HOME"/arcwing/replays/*.input | head -n 1)
[ "$killed" != "$recording" ] || { echo "the killed run left no file"; exit 1; }
grep -q "the game is abandoned" "$killed" || { echo "the killed run lost its game:"; cat "$killed"; exit 1; }
"$replay" --assets "$assets" --input "$killed" --frames 600 --logic-only --dump 599 --hashes-only \
  >/dev/null || { echo "the killed run does not replay"; exit 1; }
echo "a killed run keeps its game and replays"
