# shellcheck shell=bash
# Sourced by the tests that drive the real game window in a virtual X display.
#
# Every wait here is for a condition — the display answering, the window mapped at the
# expected size, a picture, the game's status line (ARCWING_STATUS_LOG), the process gone —
# never for a fixed time, so the outcome is the same on an idle machine and on a busy one.
# Each condition has a generous limit (ARCWING_WAIT_SECONDS, three minutes) that is reached
# only when something is really wrong; a failure prints what was seen: the last screenshot,
# the status log's last lines and the game's log.
#
# The sourcing script sets `out` (its output folder) first, calls rw_cleanup from its EXIT
# trap, and starts the game with rw_start_game.

: "${out:?set out before sourcing real_window.sh}"
# shellcheck source=tests/game_window.sh
. "$(dirname "${BASH_SOURCE[0]}")/game_window.sh"
rw_limit=${ARCWING_WAIT_SECONDS:-180}
rw_xvfb=""
game_pid=""
window=""
status_log="$out/status.log"
game_log="$out/game.log"
last_shot=""
rw_seen=""  # what the last check saw, when the status log and the pictures do not tell it

# Every X client gets a deadline, so a stuck one fails the test instead of hanging it.
x() { timeout 60 "$@"; }

fail() {
  echo "FAIL: $*"
  if [ -n "$rw_seen" ]; then echo "--- last seen: $rw_seen"; fi
  if [ -n "$last_shot" ]; then echo "--- last screenshot: $last_shot"; fi
  if [ -n "$rw_xvfb" ] && kill -0 "$rw_xvfb" 2>/dev/null; then describe_windows; fi
  if [ -s "$status_log" ]; then
    echo "--- the game's status log: the last of its changes, and its last line ($status_log)"
    awk '{ line = $0; sub(/^frame=[0-9]+ /, "", line) } line != last { print; last = line }' \
      "$status_log" | tail -n 25
    tail -n 1 "$status_log"
  fi
  if [ -e "$game_log" ]; then
    echo "--- the game's log ($game_log)"
    tail -n 80 "$game_log"
  fi
  exit 1
}

rw_cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  if [ -n "$rw_xvfb" ]; then kill "$rw_xvfb" 2>/dev/null || true; fi
}

# rw_wait WHAT COMMAND...: runs COMMAND again and again until it succeeds.
rw_wait() {
  local what=$1
  shift
  local deadline=$((SECONDS + rw_limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "waited ${rw_limit} s for $what"
    sleep 0.05
  done
}

rw_game_running() { [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; }

# rw_start_display WIDTHxHEIGHT: a virtual display on a free number well away from the low ones
# people and other tools use (a number taken meanwhile makes that X server end: another is
# tried); the X server tells it is ready by writing its number. Exports DISPLAY.
rw_start_display() {
  local number_file="$out/display-number" number
  for _ in $(seq 50); do
    number=$((200 + RANDOM % 700))
    if [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; then continue; fi
    rm -f "$number_file"
    Xvfb ":$number" -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$number_file" \
      >"$out/xvfb.log" 2>&1 &
    rw_xvfb=$!
    rw_wait "the virtual display :$number to start" rw_display_started "$number_file"
    if kill -0 "$rw_xvfb" 2>/dev/null; then
      DISPLAY=":$number"
      export DISPLAY
      rw_wait "the virtual display $DISPLAY to answer" rw_quietly x xdpyinfo
      return 0
    fi
    wait "$rw_xvfb" 2>/dev/null || true
    rw_xvfb=""
  done
  cat "$out/xvfb.log"
  fail "no virtual display could be started"
}
rw_display_started() {  # ready (its number written), or ended
  grep -q '^[0-9][0-9]*$' "$1" 2>/dev/null || ! kill -0 "$rw_xvfb" 2>/dev/null
}
rw_quietly() { "$@" >/dev/null 2>&1; }

# rw_start_game FOLDER COMMAND...: starts the game in FOLDER with its status log, its output
# going to the game log, then waits for its window and gives it the keyboard focus. A game
# the X server turned away at its start (it says "no display to open a window on") is started
# again, twice at most: the display is this test's own and answers the test's X tools, so
# that is the virtual display's hiccup, not the game's.
rw_start_game() {
  local folder=$1 try
  shift
  for try in 1 2 3; do
    local logged=0
    if [ -e "$game_log" ]; then logged=$(wc -c <"$game_log"); fi
    : >"$status_log"
    (cd "$folder" && ARCWING_STATUS_LOG="$status_log" exec "$@") >>"$game_log" 2>&1 &
    game_pid=$!
    rw_wait "the game window to appear" rw_window_or_gone
    if rw_game_running; then
      rw_focus_game
      return 0
    fi
    if [ "$try" -lt 3 ] && tail -c +$((logged + 1)) "$game_log" | grep -q "no display to open a window on"; then
      wait "$game_pid" 2>/dev/null || true
      echo "(the virtual display turned the game away at its start; $(rw_display_answers); started again)"
      continue
    fi
    fail "the game ended before its window appeared"
  done
}
rw_window_or_gone() { rw_find_window || ! rw_game_running; }
rw_display_answers() {
  if rw_quietly x xdpyinfo; then echo "the display answers"; else echo "the display does not answer"; fi
}

# The newest whole line of the status log (each line reaches the file with one write; a line
# still without its end is not read).
rw_status() {
  local line
  IFS= read -r line < <(tail -n 1 "$status_log" 2>/dev/null) || return 1
  printf '%s\n' "$line"
}
# rw_status_says KEY=VALUE...: whether the newest status line says all of these.
rw_status_says() {
  local line pair
  line=" $(rw_status) " || return 1
  for pair; do [[ $line == *" $pair "* ]] || return 1; done
}
rw_frame() {
  local line
  line=$(rw_status) || { echo -1; return; }
  line=${line#frame=}
  echo "${line%% *}"
}

# rw_wait_status KEY=VALUE...: until the game shows all of these (the game ending first fails).
rw_wait_status() { rw_wait "the game to show: $*" rw_game_shows "$@"; }
rw_game_shows() {
  rw_status_says "$@" && return 0
  rw_game_running || fail "the game ended while waiting for: $*"
  return 1
}

# rw_wait_frames N: until the game has shown at least N frames more than its newest line says.
rw_wait_frames() {
  local target=$(($(rw_frame) + $1))
  rw_wait "the game to reach frame $target" rw_frame_reached "$target" fail
}
rw_frame_reached() {  # FRAME fail|gone: what the game ending means
  [ "$(rw_frame)" -ge "$1" ] && return 0
  if ! rw_game_running; then
    [ "$2" = gone ] && return 0
    fail "the game ended before frame $1"
  fi
  return 1
}

# A key goes down (or up) and stays so until the game has read its input at least twice after
# it: the status lines come every few frames, so the wait is for a frame past the next line.
# A game that quits on the key is not waited for.
rw_key_frames=$((4 + 3))
rw_key() {  # keydown|keyup KEY
  x xdotool "$1" "$2" || fail "xdotool $1 $2"
  local target=$(($(rw_frame) + rw_key_frames))
  rw_wait "the game to read $2 going ${1#key}" rw_frame_reached "$target" gone
}
# A key pressed as a player presses it: one press, however slowly the game runs.
press() { rw_key keydown "$1"; rw_key keyup "$1"; }
# A quick tap: down and up at once, which the game takes for a press held one frame. Two taps
# must not fall in one frame: the test waits for the first one's effect before the next.
tap() { x xdotool key "$1" || fail "xdotool key $1"; }

# The game's window: mapped (viewable) and named Arcwing (tests/game_window.sh). A window
# that goes away while it is being asked about is simply not there yet, or no longer.
rw_find_window() {
  local found
  found=$(game_window_id) || return 1
  window=$found
}
rw_wait_window() {
  rw_wait "the game window to appear" rw_window_or_fail
  rw_focus_game
}
rw_window_or_fail() {
  rw_find_window && return 0
  rw_game_running || fail "the game ended before its window appeared"
  return 1
}
# There is no window manager: the tests give the keyboard focus themselves.
rw_focus() { rw_wait "the keyboard focus on window $1" rw_quietly x xdotool windowfocus --sync "$1"; }
rw_focus_game() { rw_wait "the keyboard focus on the game window" rw_focus_found; }
rw_focus_found() { rw_find_window && rw_quietly x xdotool windowfocus --sync "$window"; }

# The window's size as WIDTHxHEIGHT; empty while the window is being replaced.
rw_window_size() {
  rw_find_window || return 0
  x xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry/ {print $2}' || true
}
# rw_wait_size WIDTHxHEIGHT
rw_wait_size() { rw_wait "a $1 window" rw_size_is "$1"; }
rw_size_is() {
  local size
  size=$(rw_window_size)
  rw_seen="window ${window:-none}, size ${size:-unknown}"
  [ "$size" = "$1" ]
}

# rw_grab NAME: the window's pixels into $out/NAME.xwd (the window found again if it was
# replaced); false when no picture could be taken just now.
rw_grab() {
  rw_find_window || return 1
  x xwd -id "$window" -silent >"$out/$1.xwd" 2>/dev/null || return 1
  last_shot="$out/$1.xwd"
}
# rw_grab_root NAME: the whole display.
rw_grab_root() {
  x xwd -root -silent >"$out/$1.xwd" || fail "no picture of the display"
  last_shot="$out/$1.xwd"
}
rw_same() { cmp -s "$out/$1.xwd" "$out/$2.xwd"; }

# rw_wait_exit: until the game has ended; fails unless its status is 0.
rw_wait_exit() {
  rw_wait "the game to end" rw_gone
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" = 0 ] || fail "the game ended with status $status"
}
rw_gone() { ! rw_game_running; }
