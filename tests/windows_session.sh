#!/usr/bin/env bash
# The Windows game under Wine, through its real window in a virtual X display: the window
# opens on the title, a coin and start begin a game played from the keyboard, Backspace
# abandons it, Escape quits with status 0; the run recorded in the player's local application
# folder (%LOCALAPPDATA%\Arcwing\replays) replays in this machine's own headless runner to the
# state the window's game ended in, and a setting turned in the window (F10) is kept in
# %APPDATA%\Arcwing\arcwing.ini. Then the game is started again and the session ends under it
# in the middle of a game (Wine's logout: wineboot --end-session, which ends every program once
# it has answered): the setting turned since and the run being recorded must both be kept,
# whole, the recording replaying natively to its end state. Each step waits for the game's
# status line (tests/real_window.sh). The caller has set WINEPREFIX (scripts/lib/wine.sh).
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

# replays_natively RECORDING WHO: the recording is whole (its closing line names the frames
# and the state it ended in) and the native runner replays it to that state.
replays_natively() {
  local recording=$1 who=$2 end frames state replayed
  grep -q $'\r' "$recording" && fail "the recording has Windows line endings"
  end=$(grep '^# frames: ' "$recording") || { cat "$recording"; fail "$who: the recording has no end"; }
  frames=$(echo "$end" | sed -E 's/^# frames: ([0-9]+), state ([0-9a-f]+).*/\1/')
  state=$(echo "$end" | sed -E 's/^# frames: ([0-9]+), state ([0-9a-f]+).*/\2/')
  echo "$who: recorded $frames frames under Wine, ending in state $state"
  replayed=$("$replay" --assets "$assets" --input "$recording" --frames "$frames" --logic-only \
    --dump $((frames - 1)) --hashes-only)
  echo "$replayed" | grep -q "\"state\":\"$state\"" || {
    echo "$replayed"; cat "$recording"; fail "$who: the native replay ends elsewhere"; }
  echo "$who: the native runner replays the Windows game's recording to the same state"
}

recording=$(ls "$localdata"/replays/*.input)
[ "$(echo "$recording" | wc -l)" = 1 ] || fail "expected one recording: $recording"
replays_natively "$recording" "quit with Escape"

# ---- A logout in the middle of a game ------------------------------------------------------
mv "$recording" "$out/first.input"
rw_start_game "$(dirname "$game")" env SDL_AUDIODRIVER=dummy wine "$game"
rw_wait_status mode=Title credits=0 presentation=upright-other
press F10
rw_wait_status mode=Title presentation=wide
press 5
rw_wait_status mode=Title credits=1
press Return
rw_wait_status mode=Play
rw_wait_frames 8
if rw_status_says paused=1; then press Return; fi
rw_wait_status mode=Play paused=0
rw_key keydown z
press Down
rw_wait_frames 30
# Wine's wineboot asks every program whether the session may end, tells each that it ends,
# and ends those still running; the game must have saved by the time it answers.
echo "ending the session while the game plays (frame $(rw_frame))"
x wine wineboot --end-session >"$out/wineboot.log" 2>&1 ||
  echo "(wineboot --end-session: status $?)"
# Wine ends the game's process once it has answered (the shell may report it "Killed").
rw_wait "the game to end with the session" rw_gone
wait "$game_pid" 2>/dev/null || true
game_pid=""
grep -qx 'presentation = wide' "$settings" ||
  fail "the setting turned before the logout is lost: $(cat "$settings" 2>&1)"
echo "the logout kept the setting turned before it"
recording=$(ls "$localdata"/replays/*.input 2>/dev/null) || fail "the logout lost the recording"
[ "$(echo "$recording" | wc -l)" = 1 ] || fail "expected one recording: $recording"
replays_natively "$recording" "ended by the logout"
