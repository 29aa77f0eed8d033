#!/usr/bin/env bash
# The real game window in a virtual X display (1280 x 800), checked as a player sees it:
# - a new player's window is upright (portrait) at the largest scale that fits, and its pixels
#   are the headless runner's title picture turned a quarter counter-clockwise and scaled;
# - a settings file that moves fire to F fires with F and no longer with Z, and its bad line
#   is a warning naming file and line while the game starts all the same;
# - Escape freezes play and Escape again resumes; leaving the window pauses play;
# Each step waits for the game's status line and the window's picture (tests/real_window.sh).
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
# shellcheck source=tests/real_window.sh
source "$(dirname "$0")/real_window.sh"
other_pid=""
cleanup() {
  if [ -n "$other_pid" ]; then kill "$other_pid" 2>/dev/null || true; fi
  rw_cleanup
}
trap cleanup EXIT
rw_start_display 1280x800

cat >"$out/config/arcwing/arcwing.ini" <<'INI'
# my keys
[keys]
fire = f
fire-2 =
bomb = nosuchkey
INI

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# No demonstration on the idle title: the title picture stays while it is compared.
rw_start_game "$assets" env XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/data" \
  SDL_AUDIODRIVER=dummy "$game" --attract-after 0

# The window's pixels as PNG.
shot() { rw_grab "$1" && convert "xwd:$out/$1.xwd" "$out/$1.png"; }
# The picture stands still: two pictures with frames run between them are the same.
frozen() {
  rw_grab "$1-a" || return 1
  rw_wait_frames 8
  rw_grab "$1-b" && rw_same "$1-a" "$1-b"
}
# Pixels of the player's shot colour in a paused picture: rgb(148,242,255) at half brightness
# under the pause overlay (each of the 16-bit picture's channels halved: 9, 30 and 15 of 31, 63
# and 31).
shots() {
  convert "xwd:$out/$1.xwd" -fill black +opaque "rgb(74,121,123)" -fill white \
    -opaque "rgb(74,121,123)" -format "%[fx:round(mean*w*h)]" info:
}

rw_wait_size 480x640
rw_wait_status mode=Title presentation=upright window=480x640
echo "first window: $(rw_window_size)"
grep -q "arcwing.ini:5: unknown key \"nosuchkey\"" "$game_log" ||
  fail "the bad settings line was not reported with file and line"

# The title picture: the headless runner's, turned and scaled twice, but for the strip where
# the window names the options key over it (page rows 262 to 280 of 320).
"$replay" --assets "$assets" --frames 120 --screenshot 100:"$out/headless-title.png" >/dev/null
convert "$out/headless-title.png" -rotate -90 -scale 200% "$out/expected-title.png"
strip="rectangle 0,524 479,561"
convert "$out/expected-title.png" -fill black -draw "$strip" "$out/expected-title-masked.png"
title_shown() {
  shot title && convert "$out/title.png" -fill black -draw "$strip" "$out/title-masked.png" &&
    [ "$(compare -metric AE "$out/title-masked.png" "$out/expected-title-masked.png" null: 2>&1 ||
      true)" = "0" ] &&
    [ "$(compare -metric AE "$out/title.png" "$out/expected-title.png" null: 2>&1 || true)" != "0" ]
}
rw_wait "the window's title picture to be the headless one turned and scaled, with the options line" title_shown

press 5
rw_wait_status mode=Title credits=1
press Return
rw_wait_status mode=Play
# A start key still held when the stage appears pauses it at once, as on the cabinet; if it
# did not, Escape pauses it. Play runs only during the checks below, so the ship mostly lives
# through them (it starts shielded; standing still, it then loses a ship every 1.8 s of play).
rw_wait_frames 8
if rw_status_says paused=0; then tap Escape; fi
rw_wait_status mode=Play paused=1
rw_wait "the paused picture to stand still" frozen paused

# Escape resumes, and Escape again pauses. Each tap waits for the one before it to show.
tap Escape
rw_wait_status mode=Play paused=0
tap Escape
rw_wait_status mode=Play paused=1
rw_wait "the picture paused by Escape to stand still" frozen paused-by-escape

# A second window to take the focus away.
xlogo -geometry 100x100+0+0 >/dev/null 2>&1 &
other_pid=$!
other=""
find_other() {
  other=$(x xdotool search --onlyvisible --name '^xlogo$' 2>/dev/null | head -n 1) || true
  [ -n "$other" ]
}
rw_wait "a second window" find_other
rw_focus_game

# Escape resumes; then the other window takes the focus and the game pauses, and stays paused
# when the focus comes back.
rw_wait "a picture of the paused game" rw_grab before-resuming
tap Escape
rw_wait_status mode=Play paused=0
rw_wait_frames 4
rw_focus "$other"
rw_wait_status mode=Play paused=1
rw_wait "the picture paused by the lost focus to stand still" frozen unfocused
rw_same before-resuming unfocused-a && fail "Escape did not resume"
rw_focus_game
rw_wait_frames 30
rw_status_says mode=Play paused=1 || fail "the focus coming back resumed the game by itself"
frozen refocused || fail "the focus coming back set the picture moving"

# Fire moved to F: Z does nothing, then F fires. The key goes down while the game is paused,
# Escape resumes, and once the game has run a few frames Escape pauses it again: the still
# picture shows the shots fired. A ship lost just then is shown exploding, not firing, and
# would make Z's silence prove nothing: Z counts only when F fires right after it, a few frames
# later (a lost ship is gone for much longer), so Z and F get three tries together. (A
# continue countdown reached meanwhile is ended with a credit.)
playable() {
  if rw_status_says countdown=1; then
    press 5
    tap Return
    rw_wait_status mode=Play countdown=0 paused=1
  fi
  rw_status_says mode=Play paused=1 countdown=0 || fail "the game is no longer in play"
}
fire_with() {  # KEY TRY: sets fired, the shot pixels in the paused picture
  playable
  rw_key keydown "$1"
  tap Escape
  rw_wait_status mode=Play paused=0
  rw_wait_frames 6
  tap Escape
  rw_wait_status mode=Play paused=1
  rw_wait "the picture after firing with $1 to stand still" frozen "fire-$1-$2"
  rw_key keyup "$1"
  fired=$(shots "fire-$1-$2-b")
}
with_f=0
for try in 1 2 3; do
  fire_with z "$try"
  with_z=$fired
  fire_with f "$try"
  with_f=$fired
  [ "$with_f" -gt 0 ] && break
done
echo "shot pixels with F: $with_f, with Z: $with_z"
[ "$with_f" -gt 0 ] || fail "F does not fire"
[ "$with_z" -eq 0 ] || fail "Z still fires"

press F10
rw_wait_status presentation=upright-other window=480x640
rw_wait_size 480x640
echo "after F10: $(rw_window_size)"
rw_focus_game
press F10
rw_wait_status presentation=wide window=960x720
rw_wait_size 960x720
echo "after F10 twice: $(rw_window_size)"
grep -qx "presentation = wide" "$out/config/arcwing/arcwing.ini" || fail "wide was not saved"
grep -qx "fire = f" "$out/config/arcwing/arcwing.ini" || fail "the player's own line was lost"
grep -qx "# my keys" "$out/config/arcwing/arcwing.ini" || fail "the player's comment was lost"

# The window after its changes of shape, with the keyboard focus given again: Backspace
# abandons the paused game, and Escape on the title quits.
rw_focus_game
press BackSpace
rw_wait_status mode=Title screen=live
rw_wait "a picture back on the title" rw_grab back-on-title
press Escape
rw_wait_exit
echo "the game quit with status 0"
