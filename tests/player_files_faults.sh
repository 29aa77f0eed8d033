#!/usr/bin/env bash
# Fault injection on the player's files, through the real window in a virtual X display: a
# scripted game (coin, start, fire held until the ship is lost, the initials, the table, the
# attract mode) is ended at up to five moments -- during play, at the game-over picture, in
# the initials entry, on the table and in the attract demonstration -- five ways: SIGKILL,
# SIGTERM, the window's close button, a logout (SIGTERM then SIGHUP at once) and the X server
# killed (the table of ways below). After each, every recording parses, the headless runner
# reaches each finished game's recorded score at its game over, and the score table parses and
# holds every finished game (with "..." at most for a kill before its initials were taken).
# After anything but SIGKILL nothing is lost at all: the recording ends with its length and
# replays to the recorded final state, and the initials shown are kept. Along the way, Escape
# over the table and over the demonstration goes back to the title instead of quitting.
# A second table holds the faults that need a setting of their own: the window closed in the
# continue countdown, SIGKILL 0, 2 and 5 ms after the game over is shown (many times), a data
# folder on a full tmpfs, the table's lock held by another window at quit, FIFOs among the
# player's files, a damaged table behind a link, two windows where the second prunes while
# the first records, runs named by a clock that was ahead, and a table that is a link to a
# missing file (nothing may be pruned). After every row the same
# check: every finished game is in the table (unless a full table has no room for it), every
# recording replays to its recorded end, and the game exited within a few seconds.
# Every wait is for a condition (frames in the game's frame log, a line in a file, the process
# gone), never a fixed time.
# usage: player_files_faults.sh GAME REPLAY ASSET_DIR OUTPUT_DIR
set -euo pipefail
# shellcheck source=tests/game_window.sh
. "$(dirname "$0")/game_window.sh"
game=$1
replay=$2
assets=$3
out=$4
rm -rf "$out"
mkdir -p "$out"

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() { echo "FAILED: $*"; [ -z "${log:-}" ] || tail -n 20 "$log"; exit 1; }

# The game must have quit within this many seconds of being told to end (its disk work gets
# three at most; the rest is for a loaded machine and the sanitizer build).
exit_seconds=10
# Once it has quit, the system takes the process down; freeing its memory has been seen to take
# over six seconds on a loaded machine (the game's disk thread the last one out). The process
# must be gone within this many seconds more.
teardown_seconds=60

# Polls a condition (a shell command) until it holds; the limit is generous, for a loaded
# machine and the sanitizer build.
wait_for() {  # description command...
  local what=$1
  shift
  local until=$((SECONDS + 180))
  until "$@"; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for $what"
    [ $SECONDS -lt $until ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}
frame() { [ -f "$frames" ] && wc -l <"$frames" || echo 0; }
past() { [ "$(frame)" -ge "$1" ]; }
wait_frames() { local target=$(($(frame) + $1)); wait_for "frame $target" past "$target"; }
tap() { timeout 60 xdotool keydown "$1"; wait_frames 6; timeout 60 xdotool keyup "$1"; wait_frames 6; }
in_file() { [ -f "$2" ] && grep -q -- "$1" "$2"; }
# The newest of this test's own runs (the names sort by time; runs named in the future by a
# clock that was ahead are a row's setting, not its runs).
recording() { ls "$data"/arcwing/replays/*.input 2>/dev/null | grep -v '/2099-' | sort | tail -n 1; }
initials_taken() { [ -f "$data/arcwing/scores" ] && grep -qv -e '^#' -e ' \.\.\. ' "$data/arcwing/scores"; }
shown() { [ -f "$status_log" ] && tail -n 1 "$status_log" | grep -q -- "$1"; }
alive() { kill -0 "$game_pid" 2>/dev/null; }
# Whether the game has quit: its process is gone, or the kernel is taking it down (its main
# thread has ended, or is exiting: PF_EXITING among the flags in /proc's stat).
quitting() {
  local stat state flags
  stat=$(cat "/proc/$game_pid/stat" 2>/dev/null) || return 0
  read -r state _ _ _ _ _ flags _ <<<"${stat##*) }"
  [ "$state" = Z ] || [ "$state" = X ] || [ $((flags & 4)) -ne 0 ]
}
score_kept() { [ -f "$data/arcwing/scores" ] && grep -q "$(basename "$(recording)")" "$data/arcwing/scores"; }

# The window's close button: the window manager's WM_DELETE_WINDOW message, sent as one would.
# The sender is started ahead (Python is slow to start on a busy machine) and sends on a line
# written to its input, so the close comes at the moment.
cat >"$out/close.py" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
d = x.XOpenDisplay(None)
window = int(sys.argv[1])
e = Event()
e.xclient.type = 33  # ClientMessage
e.xclient.window = window
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
if sys.stdin.readline():
    x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
    x.XFlush(d)
EOF
closer_fd=""
prepare_close() {  # window
  rm -f "$out/close-$way.fifo"
  mkfifo "$out/close-$way.fifo"
  python3 "$out/close.py" "$1" <"$out/close-$way.fifo" &
  closer=$!
  exec {closer_fd}>"$out/close-$way.fifo"
}
close_window() {
  echo close >&"$closer_fd"
  exec {closer_fd}>&-
  wait "$closer"
}

# The game's window: with a second window open, the one that is not $first_window.
new_game_window() {
  [ -n "${first_window:-}" ] || { game_window_id; return; }
  local id
  for id in $(timeout 60 xwininfo -root -children 2>/dev/null |
    awk '$1 ~ /^0x[0-9a-f]+$/ && $2 ~ /^"Arcwing/ { print $1 }'); do
    [ $((id)) -ne "$first_window" ] || continue
    if timeout 60 xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo $((id))
      return 0
    fi
  done
  return 1
}

# Starts the game in its own frame and status logs ($name), with any extra arguments, and
# waits for its window.
start_game() {  # name [argument...]
  local name=$1
  shift
  frames="$out/$name.frames"
  status_log="$out/$name.status"
  log="$out/$name.log"
  # A game the X server turned away at its start (it says so) is started again, twice at
  # most: the display answers the test's own X tools, so that is the display's hiccup.
  local until try
  window=""
  for try in 1 2 3; do
    rm -f "$frames" "$status_log"
    (cd "$assets" && ARCWING_FRAME_LOG="$frames" ARCWING_STATUS_LOG="$status_log" \
      SDL_AUDIODRIVER=dummy exec "$game" --attract-after 1 --scale 1 "$@") >"$log" 2>&1 &
    game_pid=$!
    until=$((SECONDS + 180))
    until window=$(new_game_window); do
      alive || break
      if [ $SECONDS -ge $until ]; then
        describe_windows
        fail "the game window never appeared"
      fi
      sleep 0.05
    done
    [ -z "$window" ] || break
    wait "$game_pid" 2>/dev/null || true
    if [ "$try" -lt 3 ] && grep -q "no display to open a window on" "$log"; then
      echo "(the virtual display turned the game away at its start; started again)"
      continue
    fi
    fail "the game ended before its window appeared"
  done
  timeout 60 xdotool mousemove 10 10 windowfocus "$window" 2>/dev/null || true
  wait_frames 20
}

# A coin and start; the stage stands paused at its start, fire held.
begin_paused() {
  tap 5        # a coin
  tap Return   # start: the key still held as the stage begins pauses it
  wait_for "the stage paused at its start" shown "mode=Play paused=1"
  # Fire held before the stage moves, so the ship fires from its first frame however long the
  # machine takes between keys: the game plays the same on every run.
  timeout 60 xdotool keydown z
}

# A coin, start, and fire held from the stage's first frame on.
begin_game() {
  begin_paused
  tap Return   # start again resumes
}

# The frame the stage resumed on after its pause at the start, and the frame the status log
# shows last.
resumed_at() {
  awk '/mode=Play paused=1/ { held = 1 }
    held && /mode=Play paused=0/ { sub("frame=", "", $1); print $1; exit }' "$status_log"
}
shown_frame() { tail -n 1 "$status_log" | sed -n 's/^frame=\([0-9]*\) .*/\1/p'; }
played() {  # frames since the stage resumed
  local from now
  from=$(resumed_at)
  now=$(shown_frame)
  [ -n "$from" ] && [ -n "$now" ] && [ "$now" -ge $((from + $1)) ]
}

# Fire held until the game over is written, then let go.
play_to_game_over() {
  local before
  before=$(game_overs)
  begin_game
  wait_for "the game over" more_game_overs "$before"
  timeout 60 xdotool keyup z
}
game_overs() { cat "$data"/arcwing/replays/*.input 2>/dev/null | grep -c "game over" || true; }
more_game_overs() { [ "$(game_overs)" -gt "$1" ]; }

# Ends the game a way, and waits at most exit_seconds for it to be gone with the status that
# way gives.
end_game() {  # way [expected-status]
  local way=$1 expected=0
  case $way in
    kill) kill -9 "$game_pid"; expected=137 ;;
    term) kill -TERM "$game_pid" ;;
    termhup) kill -TERM "$game_pid"; kill -HUP "$game_pid" ;;
    close) close_window ;;
    xkill) kill "$xvfb"; expected=1 ;;  # the display is gone: the game says so, and fails
  esac
  wait_gone "${2:-$expected}"
}
wait_gone() {  # expected-status
  local until=$((SECONDS + exit_seconds)) status=0
  while alive; do
    if [ $SECONDS -ge $until ]; then
      quitting || fail "the game was still running $exit_seconds seconds after it was told to end"
      [ $SECONDS -lt $((until + teardown_seconds)) ] ||
        fail "the game quit, but its process was still there $teardown_seconds seconds later"
    fi
    sleep 0.05
  done
  [ $SECONDS -lt $until ] ||
    echo "(the game quit in time; the system took it down $((SECONDS - until)) second(s) later)"
  wait "$game_pid" 2>/dev/null || status=$?
  game_pid=""
  [ "$status" -eq "$1" ] || fail "the game ended with status $status, not $1"
}

# One scripted session, ended at a moment by a way.
session() {  # moment way
  local moment=$1 way=$2
  echo "== $moment, ended by $way"
  [ "$way" != xkill ] || start_display
  start_game "$way-$moment"
  [ "$way" != close ] || prepare_close "$window"
  case $moment in
    play)
      # Half a second into the stage: the first enemies reach the ship some three seconds in
      # with fire held from the start (under two without fire), so the game ends with the ship
      # flying and every life left. Start stays held from the resume until the game has ended:
      # letting it go first would cost a slow machine's time between keys.
      begin_paused
      timeout 60 xdotool keydown Return
      wait_for "half a second of play" played 30
      ;;
    *) play_to_game_over ;;
  esac
  case $moment in
    play) ;;
    game-over) wait_for "the score kept at once" score_kept ;;
    *) wait_frames 200 ;;  # past the game-over picture: the initials are asked for
  esac
  case $moment in
    table | attract)
      tap Return  # the letters as they stand
      wait_for "the initials" initials_taken
      ;;
  esac
  if [ "$moment" = attract ]; then
    wait_frames 60
    tap Escape  # over the table: back to the title
    wait_frames 30
    alive || fail "Escape over the table quit the game"
    wait_frames 150  # a second idle on the title: the demonstration
    tap Escape       # over the demonstration: back to the title
    wait_frames 30
    alive || fail "Escape over the demonstration quit the game"
    wait_frames 150  # and the demonstration again
  fi
  end_game "$way"
  # Nothing left held for the next session's game.
  [ "$moment" != play ] || timeout 60 xdotool keyup Return z
}

# The game ended at the play moment was in play at its end: not paused, no continue countdown,
# the ship flying with every life it began with.
ended_in_play() {
  python3 - "$replay" "$assets" "$(recording)" <<'EOF' || fail "the play moment did not end the game in play"
import json, re, subprocess, sys
replay, assets, path = sys.argv[1:4]
text = open(path).read()
length = re.search(r"^# frames: (\d+),", text, re.M)
assert length, f"{path}: no length line"
last = int(length.group(1)) - 1
began = max(int(f) for f in re.findall(r"^# frame (\d+): a game begins$", text, re.M))
run = subprocess.run([replay, "--assets", assets, "--input", path, "--frames", str(last + 1),
                      "--logic-only", "--dump", f"{began},{last}"], capture_output=True, text=True)
assert run.returncode == 0, run.stderr
state = {}
for line in run.stdout.splitlines():
    d = json.loads(line)
    if "frame" in d and "mode" in d:
        state[d["frame"]] = d
end = state[last]
print(f"ended at frame {last}, {last - began} frames after the game began: mode {end['mode']}, "
      f"paused {end['paused']}, countdown {end['continueActive']}, ship down {end['playerDown']}, "
      f"lives {end['ship']['lives']} of {state[began]['ship']['lives']}")
assert end["mode"] == "Play" and not end["paused"] and not end["continueActive"]
assert not end["playerDown"] and end["ship"]["lives"] == state[began]["ship"]["lives"]
EOF
}

# Every recording parses and reaches each finished game's score at its game over; every
# finished game that scored is in the table. After a clean end, nothing is lost.
check() {  # way
  local way=$1 table="$data/arcwing/scores"
  python3 - "$way" "$replay" "$assets" "$table" "$data"/arcwing/replays/*.input <<'EOF' || fail "check after $way"
import json, re, subprocess, sys
way, replay, assets, table_path = sys.argv[1:5]
recordings = sys.argv[5:]
import os
table = []
import stat
regular = os.path.exists(table_path) and stat.S_ISREG(os.stat(table_path).st_mode)
with open(table_path if regular else os.devnull) as f:
    for number, line in enumerate(f, 1):
        line = line.split("#")[0].split()
        if not line:
            continue
        assert len(line) == 5, f"scores line {number} does not parse: {line}"
        table.append({"score": int(line[0]), "initials": line[1], "run": line[3],
                      "frame": int(line[4])})
replays = os.path.dirname(recordings[0]) if recordings else ""
for e in table:
    assert e["run"] == "-" or os.path.exists(os.path.join(replays, e["run"])), \
        f"the table's {e['score']} {e['initials']} names {e['run']}, which is gone"
refused = os.environ.get("table_refused") == "1"
for path in recordings:
    name = path.rsplit("/", 1)[1]
    text = open(path).read()
    ends = [(int(f), int(s), "GameOver") for f, s in re.findall(r"^# frame (\d+): game over, score (\d+)$", text, re.M)]
    # The window closed in the continue countdown: the game ends there, its score kept.
    ends += [(int(f), int(s), "Play") for f, s in re.findall(r"^# frame (\d+): quit in the continue countdown, score (\d+)$", text, re.M)]
    begins = [int(f) for f in re.findall(r"^# frame (\d+): a game begins$", text, re.M)]
    length = re.search(r"^# frames: (\d+), state ([0-9a-f]+)", text, re.M)
    events = [int(l.split()[0]) for l in text.splitlines() if l and l[0].isdigit() and l.endswith(("down", "up"))]
    frames = int(length.group(1)) if length else max([events[-1] + 1 if events else 1] + [f + 1 for f, _, _ in ends])
    dumps = sorted({f for f, _, _ in ends} | ({frames - 1} if length else set()))
    args = [replay, "--assets", assets, "--input", path, "--frames", str(frames), "--logic-only"]
    if dumps:
        args += ["--dump", ",".join(map(str, dumps))]
    run = subprocess.run(args, capture_output=True, text=True)
    assert run.returncode == 0, f"{name} does not replay: {run.stderr}"
    state = {}
    for line in run.stdout.splitlines():
        d = json.loads(line)
        if "frame" in d and "mode" in d:
            state[d["frame"]] = d
    # A full table has no room for a score no better than its last.
    room = lambda score: len(table) < 10 or score > min(e["score"] for e in table)
    for frame, score, mode in ends:
        d = state[frame]
        assert d["mode"] == mode and d["ship"]["score"] == score, \
            f"{name}: at frame {frame} the replay has {d['mode']} {d['ship']['score']}, not {mode} {score}"
        # The game that ended there began on the last "a game begins" before it.
        began = max(b for b in begins if b < frame)
        kept = [e for e in table if e["run"] == name and e["frame"] == began and e["score"] == score]
        assert score == 0 or kept or not room(score) or refused, f"{name}: the game ended at {frame} (score {score}) is not in the table"
        print(f"{name}: game ended at {frame} ({mode}), score {score}, kept as {kept[0]['initials'] if kept else '-'}")
    if way != "kill" and not name.startswith("2099-"):  # (those are a row's setting)
        assert length, f"{name}: ended by {way}, but the recording has no length line"
        state_hash = length.group(2)
        assert state[frames - 1]["state"] == state_hash, f"{name}: the replay ends elsewhere"
EOF
}

# A virtual display of the runner's own ($1 names it); DISPLAY and xvfb follow it.
start_display() {
  local name=${1:-$way}
  rm -f "$out/$name.display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$out/$name.display" \
    >>"$out/xvfb-$name.log" 2>&1 &
  xvfb=$!
  local until=$((SECONDS + 60))
  until [ -s "$out/$name.display" ] && DISPLAY=":$(cat "$out/$name.display")" xdpyinfo >/dev/null 2>&1; do
    [ $SECONDS -lt $until ] || fail "Xvfb did not start"
    sleep 0.05
  done
  export DISPLAY=":$(cat "$out/$name.display")"
}
# What a row or a way leaves running when it fails: its games, a lock holder, a mount.
cleanup_row() {
  if [ -n "${game_pid:-}" ]; then kill -9 "$game_pid" 2>/dev/null || true; fi
  if [ -n "${other_pid:-}" ]; then kill -9 "$other_pid" 2>/dev/null || true; fi
  if [ -n "${holder:-}" ]; then kill "$holder" 2>/dev/null || true; fi
  if [ -n "${mounted:-}" ]; then umount "$mounted" 2>/dev/null || true; fi
}
cleanup() {
  cleanup_row
  if [ -n "${xvfb:-}" ]; then kill "$xvfb" 2>/dev/null || true; fi
}

# The ways a session is ended, each with the moments it is ended at. TERM then HUP at once is
# a logout; xkill is the X server killed under the game.
ways=(
  "kill:play game-over initials table attract"
  "term:play game-over initials table attract"
  "close:play game-over initials table attract"
  "termhup:game-over initials table"
  "xkill:game-over initials"
)

# Each way in a virtual display of its own, side by side.
run_way() {  # way moment...
  way=$1
  shift
  game_pid=""
  trap cleanup EXIT
  [ "$way" = xkill ] || start_display
  data="$out/$way"
  export XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$out/config-$way"
  local moment expected=""
  for moment in "$@"; do
    session "$moment" "$way"
    check "$way"
    # (a kill leaves no length line to find the end by)
    [ "$moment" != play ] || [ "$way" = kill ] || ended_in_play
    # The initials: taken at the table and the attract moments; shown in the entry (after
    # anything but a kill, which keeps "..."); none yet at the game-over picture.
    case $moment in
      game-over) expected+="... " ;;
      initials) if [ "$way" = kill ]; then expected+="... "; else expected+="AAA "; fi ;;
      table | attract) expected+="AAA " ;;
    esac
  done
  expected=${expected% }
  local got
  got=$(grep -v '^#' "$data/arcwing/scores" | sort -k4 | awk '{print $2}' | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$expected" ] || fail "after $way the table's initials are '$got', not '$expected'"
  echo "ended by $way at every moment: every finished game kept ($got)"
}

# ---- The faults that need a setting of their own: one function a row.

# A fresh data and settings folder for a row.
fresh() {  # name
  data="$out/$1"
  export XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$out/config-$1"
  mkdir -p "$data/arcwing/replays" "$XDG_CONFIG_HOME/arcwing"
}

# Runs named by a clock years ahead, half of them written while it was (their files' times
# are in the future too).
future_runs() {  # count
  local i
  for i in $(seq 1 "$1"); do
    local name
    name=$(printf '%s/arcwing/replays/2099-01-01_10-%02d-%02d-01.input' "$data" $((i / 60)) $((i % 60)))
    printf '0 9 down\n' >"$name"
    [ $((i % 2)) -eq 0 ] || touch -d "2099-01-01 10:00" "$name"
  done
}
runs_left() { ls "$data/arcwing/replays" | wc -l; }
runs_at_most() { [ "$(runs_left)" -le "$1" ]; }
recording_there() { [ -n "$(recording)" ]; }
newer_recording() { [ "$(recording)" != "$1" ]; }

row_countdown() {  # the last ship lost, no credits: the window closed in the countdown
  fresh countdown
  start_game countdown
  prepare_close "$window"
  begin_game
  wait_for "the continue countdown" shown "countdown=1"
  timeout 60 xdotool keyup z
  end_game close
  grep -q "quit in the continue countdown" "$(recording)" || fail "the recording does not say where the game ended"
  grep -q "$(basename "$(recording)")" "$data/arcwing/scores" || fail "the countdown's score is not in the table"
  check close
}

# SIGKILL a few milliseconds after the game over is shown; -1: not killed, the time from the
# game-over frame to the table on the disk measured instead.
row_kill_after_game_over() {  # milliseconds repeat
  fresh "kill-after-$1-$2"
  start_game "kill-after-$1-$2"
  [ "$1" -ge 0 ] || prepare_close "$window"
  python3 "$out/kill_after.py" "$status_log" "$frames" "$game_pid" "$1" "$data/arcwing/scores" \
    >>"$out/kill-after.txt" &
  local watcher=$!
  begin_game
  if [ "$1" -ge 0 ]; then
    local until=$((SECONDS + 300))
    while alive; do
      [ $SECONDS -lt $until ] || fail "the game was not killed"
      sleep 0.05
    done
    wait "$watcher" || fail "the watcher failed"
    wait_gone 137
    check kill
  else
    wait "$watcher" || fail "the watcher failed"
    timeout 60 xdotool keyup z
    end_game close
    check close
  fi
}

row_full_disk() {  # the data folder on a small tmpfs, full during a game, then freed
  fresh full-disk
  mkdir -p "$out/full-disk-replays"
  rmdir "$data/arcwing/replays"
  mount -t tmpfs -o size=256k tmpfs "$data/arcwing"
  mounted="$data/arcwing"
  ln -s "$out/full-disk-replays" "$data/arcwing/replays"  # the recordings are not the point
  start_game full-disk
  prepare_close "$window"
  dd if=/dev/zero of="$data/arcwing/filler" bs=4096 2>/dev/null || true
  play_to_game_over
  wait_for "the failed save reported" in_file "high scores are not saved" "$log"
  wait_frames 200  # the initials are asked for
  tap Return       # taken while the disk is still full
  wait_frames 60
  if command -v xwd >/dev/null; then
    xwd -root -silent >"$out/full-disk-table.xwd" 2>/dev/null || true
  fi
  rm -f "$data/arcwing/filler"
  play_to_game_over  # a second game, once there is room again
  wait_for "the second game's score" more_entries 1
  end_game close
  check close
  umount "$mounted" && mounted=""
}
more_entries() { [ "$(grep -vc '^#' "$data/arcwing/scores")" -gt "$1" ]; }
# A small tmpfs needs root, and a machine (or container) that lets root mount one.
full_disk_can_run() {
  local probe="$out/mount-probe"
  mkdir -p "$probe"
  [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=64k tmpfs "$probe" 2>/dev/null && umount "$probe"
}

lock_taken() { ! flock -n "$data/arcwing/scores.lock" true; }
row_lock_held() {  # another window holds the table's lock as this one quits
  fresh lock-held
  start_game lock-held-1
  prepare_close "$window"
  (
    exec 9>>"$data/arcwing/scores.lock"
    flock 9
    exec sleep 600  # the lock goes with this process
  ) &
  holder=$!
  wait_for "the lock taken" lock_taken
  play_to_game_over
  end_game close 1  # the disk's few seconds, then out, saying what is not saved
  grep -q "kept in .*scores.unsaved" "$log" || fail "the game did not say where the score waits"
  kill "$holder" && holder=""
  start_game lock-held-2  # the next start puts it in the table
  grep -q "now in" "$log" || fail "the waiting score was not merged at start"
  [ ! -e "$data/arcwing/scores.unsaved" ] || fail "the side file is still there"
  prepare_close "$window"
  end_game close
  check close
}

row_fifo() {  # a FIFO among the player's files
  local which=$1
  fresh "fifo-$which"
  case $which in
    scores) mkfifo "$data/arcwing/scores" ;;
    settings) mkfifo "$XDG_CONFIG_HOME/arcwing/arcwing.ini" ;;
    set-aside)
      printf '10 ABC 2026-12-15 - 0\n' >"$data/arcwing/scores"
      mkfifo "$data/arcwing/scores.corrupt-2"
      ;;
  esac
  start_game "fifo-$which"
  prepare_close "$window"
  play_to_game_over
  if [ "$which" = scores ]; then
    grep -q "scores: cannot be read (it is a FIFO" "$log" || fail "the FIFO table was not named"
    export table_refused=1  # there is no table to keep the game in
  else
    wait_for "the score kept" score_kept
  fi
  end_game close
  check close
  export table_refused=0
  if [ "$which" = scores ]; then
    # Watching a FIFO is an error, at once.
    mkfifo "$data/arcwing/fifo.input"
    local status=0
    timeout 20 "$game" --watch "$data/arcwing/fifo.input" >/dev/null 2>"$out/watch-fifo.log" || status=$?
    [ "$status" -eq 2 ] && grep -q "FIFO" "$out/watch-fifo.log" ||
      fail "--watch of a FIFO ended with status $status: $(cat "$out/watch-fifo.log")"
  fi
}

row_link_damaged() {  # a damaged table the player keeps elsewhere, behind a link
  fresh link-damaged
  mkdir -p "$out/link-damaged-dotfiles"
  printf 'garbage\n' >"$out/link-damaged-dotfiles/scores"
  ln -s "$out/link-damaged-dotfiles/scores" "$data/arcwing/scores"
  start_game link-damaged
  prepare_close "$window"
  play_to_game_over
  wait_for "the score kept" score_kept
  end_game close
  [ -L "$data/arcwing/scores" ] || fail "the link was replaced"
  [ "$(cat "$out/link-damaged-dotfiles/scores.corrupt")" = garbage ] ||
    fail "the damaged table was not set aside beside itself"
  check close
}

row_two_windows() {  # the first window still records when the second one prunes
  fresh two-windows
  future_runs 100
  start_game two-windows-first
  local first_pid=$game_pid first_status=$status_log first_frames=$frames first_log=$log
  first_window=$window
  begin_game
  wait_for "the first window's recording" recording_there
  local first_run
  first_run=$(recording)
  timeout 60 xdotool keyup z
  wait_for "the first window's pruning" runs_at_most 100
  other_pid=$first_pid
  start_game two-windows-second
  begin_game
  wait_for "the second window's recording" newer_recording "$first_run"
  wait_for "the second window's pruning" runs_at_most 100
  timeout 60 xdotool keyup z
  end_game term
  game_pid=$first_pid status_log=$first_status frames=$first_frames log=$first_log
  window=$first_window
  first_window=""
  other_pid=""
  [ -e "$first_run" ] || fail "the second window deleted the recording the first is writing"
  # Back to the first window, which paused when it lost the focus.
  timeout 60 xdotool windowfocus "$window" 2>/dev/null || true
  wait_frames 10
  if shown "paused=1"; then tap Return; fi
  if shown "mode=Play"; then
    timeout 60 xdotool keydown z  # firing, so the game scores
  else
    # On a loaded machine the first window may have played on unfocused and lost its game
    # without scoring (a score of 0 is not kept): it plays another in the same run.
    begin_game
  fi
  wait_for "the first window's game over" shown "mode=GameOver"
  timeout 60 xdotool keyup z
  wait_for "the score kept" in_file "$(basename "$first_run")" "$data/arcwing/scores"
  end_game term
  check term
}

row_future_names() {  # runs named by a clock that was ahead, and a full table
  fresh future-names
  future_runs 100
  local i
  for i in 0 1 2 3 4 5 6 7 8 9; do
    echo "99999999$i ZZZ 2026-12-01 - 0"
  done >"$data/arcwing/scores"
  start_game future-names-1
  prepare_close "$window"
  play_to_game_over
  local first_run
  first_run=$(recording)
  end_game close
  start_game future-names-2
  begin_game
  wait_for "the second session's recording" newer_recording "$first_run"
  wait_for "the second session's pruning" runs_at_most 100
  timeout 60 xdotool keyup z
  end_game term
  [ -e "$first_run" ] || fail "the next session deleted the last session's run"
  [ "$(ls "$data/arcwing/replays" | grep -c '^2099-')" -eq 98 ] ||
    fail "the runs named in the future were not pruned first"
  check term
}

row_dangling_link() {  # the table a link to a drive not mounted: nothing is pruned
  fresh dangling-link
  future_runs 100
  ln -s "$out/not-mounted/drive/scores" "$data/arcwing/scores"
  start_game dangling-link
  prepare_close "$window"
  play_to_game_over
  end_game close
  [ "$(runs_left)" -eq 101 ] || fail "runs were pruned with the real table out of reach"
  check close
}

# The rows, in runners of their own beside the ways.
run_rows() {  # name row...
  way=$1
  shift
  game_pid=""
  trap cleanup EXIT
  start_display "$way"
  # Every row runs, each in a subshell of its own, and the failures are listed at the end.
  local row failed=()
  for row in "$@"; do
    # ARCWING_FAULT_ROWS=name,name,... runs only those rows.
    [ -z "${ARCWING_FAULT_ROWS:-}" ] || [[ ",$ARCWING_FAULT_ROWS," == *",${row%% *},"* ]] || continue
    echo "== $row"
    # shellcheck disable=SC2086  # a row is a function and its arguments
    (trap cleanup_row EXIT; $row) || failed+=("$row")
  done
  [ ${#failed[@]} -eq 0 ] || fail "rows that lost something: $(printf '[%s] ' "${failed[@]}")"
  echo "every row: nothing lost"
}

cat >"$out/kill_after.py" <<'PYTHON'
# Kills the game (SIGKILL) the given milliseconds after its status log first shows the game
# over, and says when that was; with -1 it measures how long after the game-over frame began
# the table on the disk holds the game instead.
import os, sys, time
status, frames, pid, delay, table = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
def text(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""
while True:
    shown = [l for l in text(status).splitlines() if "mode=GameOver" in l]
    if shown:
        break
    time.sleep(0.0002)
seen = time.monotonic()
if delay >= 0:
    while (time.monotonic() - seen) * 1000 < delay:
        pass
    os.kill(pid, 9)
    print(f"killed {(time.monotonic() - seen) * 1000:.2f} ms after the game over was shown")
    sys.exit(0)
# The frame that showed it began at a time in the frame log (monotonic nanoseconds); the
# table's time is the wall clock's.
frame = int(shown[0].split()[0].split("=")[1])
began = int(text(frames).splitlines()[frame]) / 1e9
offset = time.time() - time.monotonic()
while not os.path.exists(table):
    time.sleep(0.0002)
written = os.stat(table).st_mtime_ns / 1e9 - offset
print(f"not killed: the table was written {(written - began) * 1000:.1f} ms after the game-over "
      f"frame began, {(seen - written) * 1000:.1f} ms before the status log showed it")
PYTHON

kills=()
for repeat in $(seq 1 "${ARCWING_FAULT_REPEATS:-4}"); do
  for ms in 0 2 5; do
    kills+=("row_kill_after_game_over $ms $repeat")
  done
done
rows_a=(row_countdown "row_kill_after_game_over -1 1" "row_kill_after_game_over -1 2" "${kills[@]}")
rows_b=(row_lock_held "row_fifo scores" "row_fifo settings" "row_fifo set-aside" row_link_damaged
  row_two_windows row_future_names row_dangling_link)
if full_disk_can_run; then
  rows_b+=(row_full_disk)
else
  echo "(no tmpfs can be mounted here: the full-disk row is left out)"
fi

# ARCWING_FAULTS=name,name,... runs only those runners (a way, rows-a or rows-b).
only=${ARCWING_FAULTS:-}
wanted() { [ -z "$only" ] || [[ ",$only," == *",$1,"* ]]; }
pids=()
names=()
for row in "${ways[@]}"; do
  wanted "${row%%:*}" || continue
  # shellcheck disable=SC2086  # the moments are words
  run_way "${row%%:*}" ${row#*:} >"$out/${row%%:*}.out" 2>&1 &
  pids+=($!)
  names+=("${row%%:*}")
done
if wanted rows-a; then
  run_rows rows-a "${rows_a[@]}" >"$out/rows-a.out" 2>&1 &
  pids+=($!)
  names+=(rows-a)
fi
if wanted rows-b; then
  run_rows rows-b "${rows_b[@]}" >"$out/rows-b.out" 2>&1 &
  pids+=($!)
  names+=(rows-b)
fi
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
done
for name in "${names[@]}"; do
  echo "---- $name"
  cat "$out/$name.out"
done
echo "---- SIGKILL after the game over"
cat "$out/kill-after.txt" 2>/dev/null || true
[ $status -eq 0 ] || { echo "FAILED"; exit 1; }
echo "nothing lost"
