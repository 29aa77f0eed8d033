#!/usr/bin/env bash
# The real game window in a virtual X display (1280 x 800), checked as a player sees it:
# - a new player's window is upright (portrait) at the largest scale that fits, and its pixels
#   are the headless runner's title picture turned a quarter counter-clockwise and scaled;
# - a settings file that moves fire to F fires with F and no longer with Z, and its bad line
#   is a warning naming file and line while the game starts all the same;
# - Escape freezes play and Escape again resumes; leaving the window pauses play;
# - F10 turns the picture: upright the other way (portrait), then wide (landscape), and the
#   choice is saved into the settings file with the player's own lines kept.
# usage: desktop_window.sh GAME REPLAY ASSET_DIR OUTPUT_DIR
set -euo pipefail
game=$1
replay=$2
assets=$3
out=$4
rm -rf "$out"
mkdir -p "$out/config/arcwing"

fail() { echo "FAIL: $*"; echo "--- game log"; cat "$out/game.log" 2>/dev/null || true; exit 1; }
# Every X client gets a deadline, so a stuck one fails the test instead of hanging it.
xdotool_program=$(command -v xdotool)
xwd_program=$(command -v xwd)
xdotool() { timeout 20 "$xdotool_program" "$@"; }
xwd() { timeout 20 "$xwd_program" "$@"; }

# A display of its own: a free number well away from the ones people use by hand.
xvfb=""
game_pid=""
other_pid=""
cleanup() {
  for pid in $game_pid $other_pid $xvfb; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
for _ in $(seq 20); do
  number=$((200 + RANDOM % 700))
  [ -e "/tmp/.X$number-lock" ] && continue
  Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    timeout 5 xdpyinfo -display ":$number" >/dev/null 2>&1 && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if timeout 5 xdpyinfo -display ":$number" >/dev/null 2>&1; then break; fi
  kill "$xvfb" 2>/dev/null || true
  xvfb=""
done
[ -n "$xvfb" ] || fail "no virtual display could be started"
export DISPLAY=":$number"

cat >"$out/config/arcwing/arcwing.ini" <<'INI'
# my keys
[keys]
fire = f
fire-2 =
bomb = nosuchkey
INI

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
(cd "$assets" && XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/data" SDL_AUDIODRIVER=dummy \
  exec "$game") \
  >"$out/game.log" 2>&1 &
game_pid=$!

window=""
deadline=$((SECONDS + 90))
while [ -z "$window" ] && [ "$SECONDS" -lt "$deadline" ]; do
  window=$(xdotool search --name '^Arcwing$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] || sleep 0.2
done
[ -n "$window" ] || fail "the game window never appeared"

geometry() { xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}'; }
# The window's pixels, quickly (turned into PNG only when looked at).
grab() { xwd -id "$window" -silent >"$out/$1.xwd"; }
shot() { grab "$1"; convert "xwd:$out/$1.xwd" "$out/$1.png"; }
# Two pictures half a second apart: the same means the game stands still.
frozen() {
  grab "$1-a"; sleep 0.5; grab "$1-b"
  cmp -s "$out/$1-a.xwd" "$out/$1-b.xwd"
}
# A key held for a few frames, as a player presses it.
press() { xdotool keydown "$1"; sleep 0.3; xdotool keyup "$1"; sleep 0.3; }
# Pixels of the player's shot colour in a picture.
shots() {
  convert "xwd:$out/$1.xwd" -fill black +opaque "rgb(148,242,255)" -fill white \
    -opaque "rgb(148,242,255)" -format "%[fx:round(mean*w*h)]" info:
}

# There is no window manager: give the game the keyboard focus ourselves.
xdotool windowfocus "$window" 2>/dev/null || true
sleep 2

size=$(geometry)
echo "first window: $size"
[ "$size" = "480x640" ] || fail "expected an upright 480x640 window, got $size"
grep -q "arcwing.ini:5: unknown key \"nosuchkey\"" "$out/game.log" ||
  fail "the bad settings line was not reported with file and line"

# The title picture: the headless runner's, turned and scaled twice.
"$replay" --assets "$assets" --frames 120 --screenshot 100:"$out/headless-title.png" >/dev/null
convert "$out/headless-title.png" -rotate -90 -scale 200% "$out/expected-title.png"
shot title
[ "$(compare -metric AE "$out/title.png" "$out/expected-title.png" null: 2>&1 || true)" = "0" ] ||
  fail "the window's title picture is not the headless one turned and scaled"

press 5
press Return
sleep 2
# A start key still held when the stage appears pauses it at once, as on the cabinet; if it
# did not, Escape pauses it. Play runs only for the checks below, so the ship lives through
# them (standing still, it loses a ship every 1.8 s of play).
frozen start || press Escape
frozen paused || fail "Escape did not pause play"

# Play runs only briefly in each check below, so the ship lives through them even on a slow
# machine (it starts shielded; standing still, it then loses a ship every 1.8 s of play).
tap() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; }

# Escape resumes, and Escape again pauses (two taps within one frame would be one press).
tap Escape
sleep 0.4
tap Escape
frozen paused-by-escape || fail "Escape did not pause play"

# Fire moved to F: Z does nothing, then F fires. The key goes down while the game is paused,
# play runs for a few pictures, and Escape pauses it again. A ship lost just then is shown
# exploding, not firing: F gets three tries.
fire_with() {
  xdotool keydown "$1"
  tap Escape
  for i in 1 2 3; do sleep 0.05; grab "fire-$1-$i"; done
  tap Escape
  xdotool keyup "$1"
  sleep 0.3
  most=0
  for i in 1 2 3; do
    n=$(shots "fire-$1-$i")
    [ "$n" -gt "$most" ] && most=$n
  done
  echo "$most"
}
with_z=$(fire_with z)
with_f=0
for _ in 1 2 3; do
  with_f=$(fire_with f)
  [ "$with_f" -gt 0 ] && break
done
echo "shot pixels with F: $with_f, with Z: $with_z"
[ "$with_f" -gt 0 ] || fail "F does not fire"
[ "$with_z" -eq 0 ] || fail "Z still fires"

# A second window to take the focus away.
xlogo -geometry 100x100+0+0 >/dev/null 2>&1 &
other_pid=$!
other=""
deadline=$((SECONDS + 60))
while [ -z "$other" ] && [ "$SECONDS" -lt "$deadline" ]; do
  other=$(xdotool search --name '^xlogo$' 2>/dev/null | head -n 1) || true
  [ -n "$other" ] || sleep 0.2
done
[ -n "$other" ] || fail "no second window"
xdotool windowfocus "$window"
sleep 0.3

# Escape resumes; then the other window takes the focus and the game pauses, and stays paused
# when the focus comes back.
tap Escape
sleep 0.4
grab resumed
xdotool windowfocus "$other"
sleep 0.3
frozen unfocused || fail "losing the focus did not pause"
cmp -s "$out/resumed.xwd" "$out/unfocused-a.xwd" && fail "Escape did not resume"
xdotool windowfocus "$window"
sleep 0.3
frozen refocused || fail "the focus coming back resumed the game by itself"

press F10
sleep 1
size=$(geometry)
echo "after F10: $size"
[ "$size" = "480x640" ] || fail "upright the other way should stay 480x640, got $size"
press F10
sleep 1
size=$(geometry)
echo "after F10 twice: $size"
[ "$size" = "960x720" ] || fail "wide should be a 960x720 window, got $size"
grep -qx "presentation = wide" "$out/config/arcwing/arcwing.ini" || fail "wide was not saved"
grep -qx "fire = f" "$out/config/arcwing/arcwing.ini" || fail "the player's own line was lost"
grep -qx "# my keys" "$out/config/arcwing/arcwing.ini" || fail "the player's comment was lost"

# The window after its changes of shape, with the keyboard focus given again.
window=$(xdotool search --name '^Arcwing$' 2>/dev/null | head -n 1) || true
[ -n "$window" ] || fail "the window is gone after F10"
xdotool windowfocus "$window" 2>/dev/null || true
sleep 0.3
press BackSpace
sleep 0.5
grab back-on-title
# Escape on the title quits. (A ship lost meanwhile on a slow machine may have ended the game:
# the game-over picture gives way to the title by itself, so Escape is pressed until then.)
deadline=$((SECONDS + 60))
while kill -0 "$game_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
  press Escape
  sleep 1
done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not quit on Escape from the title"
wait "$game_pid" || fail "the game quit with a failure"
echo "the game quit with status 0"
