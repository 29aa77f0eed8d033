#!/usr/bin/env bash
# The Windows game under Wine, through its real window in a virtual X display: the window
# opens on the title, a coin and start begin a game played from the keyboard, Backspace
# abandons it, Escape quits with status 0; the run recorded in the player's local application
# folder (%LOCALAPPDATA%\Arcwing\replays) replays in this machine's own headless runner to the
# state the window's game ended in, and a setting turned in the window (F10) is kept in
# %APPDATA%\Arcwing\arcwing.ini. Each step waits for the game's status line
# (tests/real_window.sh). The caller has set WINEPREFIX (scripts/lib/wine.sh).
# usage: windows_session.sh GAME.exe NATIVE_REPLAY NATIVE_ASSET_DIR OUTPUT_DIR
set -euo pipefail
game=$1
replay=$2
assets=$3
out=$4
rm -rf "$out"
mkdir -p "$out"
# The player's folders are the Wine folder's own (%APPDATA% and %LOCALAPPDATA% of its user;
# Wine's windows need its profile as it made it), emptied of the game's files first.
profile="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData"
roaming="$profile/Roaming/Arcwing"
localdata="$profile/Local/Arcwing"
rm -rf "$roaming" "$localdata"

# shellcheck source=tests/real_window.sh
source "$(dirname "$0")/real_window.sh"
trap rw_cleanup EXIT
rw_start_display 1280x800

rw_start_game "$(dirname "$game")" env SDL_AUDIODRIVER=dummy wine "$game"
echo "window $window"
rw_wait_status mode=Title credits=0 presentation=upright
rw_wait "a picture of the title" rw_grab title
press F10
rw_wait_status mode=Title presentation=upright-other
press 5
rw_wait_status mode=Title credits=1
press Return
rw_wait_status mode=Play
rw_wait_frames 8
if rw_status_says paused=1; then press Return; fi  # the held start paused the stage: resume
rw_wait_status mode=Play paused=0
rw_key keydown z
press Up
press Left
rw_wait_frames 30
rw_key keyup z
rw_wait "a picture of play" rw_grab play
rw_same title play && fail "the window still shows the title"
press BackSpace
rw_wait_status mode=Title screen=live
press Escape
rw_wait_exit
echo "the game quit with status 0"

settings="$roaming/arcwing.ini"
grep -q 'presentation = upright-other' "$settings" ||
  fail "F10's choice is not in $settings: $(cat "$settings" 2>&1)"
echo "F10's choice kept in %APPDATA%\\Arcwing\\arcwing.ini"

recording=$(ls "$localdata"/replays/*.input)
[ "$(echo "$recording" | wc -l)" = 1 ] || fail "expected one recording: $recording"
grep -q $'\r' "$recording" && fail "the recording has Windows line endings"
end=$(grep '^# frames: ' "$recording") || { cat "$recording"; fail "the recording has no end"; }
frames=$(echo "$end" | sed -E 's/^# frames: ([0-9]+), state ([0-9a-f]+).*/\1/')
state=$(echo "$end" | sed -E 's/^# frames: ([0-9]+), state ([0-9a-f]+).*/\2/')
echo "recorded $frames frames under Wine, ending in state $state"
replayed=$("$replay" --assets "$assets" --input "$recording" --frames "$frames" --logic-only \
  --dump $((frames - 1)) --hashes-only)
echo "$replayed" | grep -q "\"state\":\"$state\"" || {
  echo "$replayed"; cat "$recording"; fail "the native replay ends elsewhere"; }
echo "the native runner replays the Windows game's recording to the same state"
