#!/usr/bin/env bash
# Starts the real game in a virtual X display and plays a short session on the keyboard:
# the window opens on the title picture, a coin and start begin stage 1, pause and resume,
# Backspace abandons to the title and Escape quits with status 0.
# usage: desktop_session.sh GAME ASSET_DIR OUTPUT_DIR
set -euo pipefail
game=$1
assets=$2
out=$3
mkdir -p "$out"
# The player's files of this session stay in the output folder.
export XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config"
rm -rf "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"

display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$game_pid" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Under the sanitizers, SDL's X11 and GL back-ends keep a few small blocks until exit (some
# from libraries already unloaded, so they cannot be suppressed by name); the game's own
# memory is checked by the headless runs, so leak reports are left out here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# A settings folder of its own, so a player's file on this machine changes nothing.
(cd "$assets" && XDG_CONFIG_HOME="$out/config" SDL_AUDIODRIVER=dummy exec "$game") \
  >"$out/game.log" 2>&1 &
game_pid=$!

window=""
for _ in $(seq 300); do
  window=$(xdotool search --name '^Arcwing$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the game window never appeared"; cat "$out/game.log"; exit 1; }
geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
echo "window $window, size $geometry"
# Upright by default, at the largest whole scale that fits 1280 x 800 less room for panels.
[ "$geometry" = "480x640" ] || { echo "expected a 480x640 window"; exit 1; }

# There is no window manager: give the game the keyboard focus, then type through XTEST.
xdotool mousemove 640 400 windowfocus "$window" 2>/dev/null || true
# A key held for a few frames, as a player presses it.
press() { xdotool keydown "$1"; sleep 0.25; xdotool keyup "$1"; sleep 0.25; }

sleep 1
xwd -root -silent >"$out/title.xwd"
press 5
# A start key still held when the stage begins pauses its first frame, as on the cabinet:
# the next start resumes.
press Return
press p
sleep 3
xwd -root -silent >"$out/play.xwd"
press p
sleep 0.5
xwd -root -silent >"$out/paused.xwd"
press p
sleep 0.5
press BackSpace
sleep 0.5
xwd -root -silent >"$out/title-again.xwd"
# Escape on the title quits. (A ship lost meanwhile on a slow machine may have ended the game:
# the game-over picture gives way to the title by itself, so Escape is pressed until then.)
for _ in $(seq 30); do
  kill -0 "$game_pid" 2>/dev/null || break
  press Escape
  sleep 1
done
if kill -0 "$game_pid" 2>/dev/null; then
  echo "the game did not quit on Escape"; exit 1
fi
wait "$game_pid"
echo "the game quit with status 0"
