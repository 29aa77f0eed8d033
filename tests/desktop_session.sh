#!/usr/bin/env bash
# Starts the real game in a virtual X display and plays a short session on the keyboard:
# the window opens on the title picture, a coin and start begin stage 1, pause and resume,
# Backspace abandons to the title and Escape quits with status 0. Each step waits for the
# game's status line and the window's picture (tests/real_window.sh).
# usage: desktop_session.sh GAME ASSET_DIR OUTPUT_DIR
set -euo pipefail
game=$1
assets=$2
out=$3
rm -rf "$out"
mkdir -p "$out"
# shellcheck source=tests/real_window.sh
source "$(dirname "$0")/real_window.sh"
trap rw_cleanup EXIT
# The player's files of this session stay in the output folder, so a player's file on this
# machine changes nothing.
export XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config"

rw_start_display 1280x800
# Under the sanitizers, SDL's X11 and GL back-ends keep a few small blocks until exit (some
# from libraries already unloaded, so they cannot be suppressed by name); the game's own
# memory is checked by the headless runs, so leak reports are left out here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
rw_start_game "$assets" env SDL_AUDIODRIVER=dummy "$game"
echo "window $window"
# Upright by default, at the largest whole scale that fits 1280 x 800 less room for panels.
rw_wait_size 480x640
rw_wait_status mode=Title credits=0 presentation=upright window=480x640
rw_wait "a picture of the title" rw_grab title

press 5
rw_wait_status mode=Title credits=1
press Return
rw_wait_status mode=Play
# A start key still held when the stage begins pauses its first frame, as on the cabinet:
# the next start resumes.
rw_wait_frames 8
if rw_status_says paused=1; then tap p; fi
rw_wait_status mode=Play paused=0
# A moment of play, then pause and resume. Play runs only between the pictures it is checked
# by, so the ship lives through it however slowly the machine runs (standing still, it loses
# a ship every 1.8 s of play). Each tap waits for the one before it to show.
rw_wait_frames 10
tap p
rw_wait_status mode=Play paused=1
picture_changed() { rw_grab "$1" && ! rw_same title "$1"; }
rw_wait "the window to show play, not the title" picture_changed paused
tap p
rw_wait_status mode=Play paused=0
tap p
rw_wait_status mode=Play paused=1
# Backspace abandons the game, paused or not.
press BackSpace
rw_wait_status mode=Title screen=live
rw_wait "a picture of the title again" rw_grab title-again
# Escape on the title quits.
press Escape
rw_wait_exit
echo "the game quit with status 0"
