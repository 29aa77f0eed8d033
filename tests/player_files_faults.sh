#!/usr/bin/env bash
# Fault injection on the player's files, through the real window in a virtual X display: a
# scripted game (coin, start, fire held until the ship is lost, the initials, the table, the
# attract mode) is ended at five moments -- during play, at the game-over picture, in the
# initials entry, on the table and in the attract demonstration -- three ways: SIGKILL, SIGTERM
# and the window's close button. After each, every recording parses, the headless runner
# reaches each finished game's recorded score at its game over, and the score table parses and
# holds every finished game (with "..." at most for a kill before its initials were taken).
# After SIGTERM or a close nothing is lost at all: the recording ends with its length and
# replays to the recorded final state, and the initials shown are kept. Along the way, Escape
# over the table and over the demonstration goes back to the title instead of quitting.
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
recording() { ls -t "$data"/arcwing/replays/*.input 2>/dev/null | head -n 1; }
game_over_written() { local r; r=$(recording) && [ -n "$r" ] && grep -q "game over" "$r"; }
initials_taken() { [ -f "$data/arcwing/scores" ] && grep -qv -e '^#' -e ' \.\.\. ' "$data/arcwing/scores"; }
alive() { kill -0 "$game_pid" 2>/dev/null; }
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

# One scripted session, ended at a moment by a way.
session() {  # moment way
  local moment=$1 way=$2
  frames="$out/$way-$moment.frames"
  log="$out/$way-$moment.log"
  echo "== $moment, ended by $way"
  # A game the X server turned away at its start (it says so) is started again, twice at
  # most: the display answers the test's own X tools, so that is the display's hiccup.
  local window="" until try
  for try in 1 2 3; do
    rm -f "$frames"
    (cd "$assets" && ARCWING_FRAME_LOG="$frames" SDL_AUDIODRIVER=dummy exec "$game" \
      --attract-after 1 --scale 1) >"$log" 2>&1 &
    game_pid=$!
    until=$((SECONDS + 180))
    until window=$(game_window_id); do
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
  [ "$way" != close ] || prepare_close "$window"
  wait_frames 20
  tap 5        # a coin
  tap Return   # start: the key still held as the stage begins pauses it,
  wait_frames 30
  tap Return   # and start again resumes
  timeout 60 xdotool keydown z
  case $moment in
    play) wait_frames 240 ;;
    *)
      wait_for "the game over" game_over_written
      timeout 60 xdotool keyup z
      ;;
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
  case $way in
    kill) kill -9 "$game_pid" ;;
    term) kill -TERM "$game_pid" ;;
    close) close_window ;;
  esac
  local status=0
  wait "$game_pid" 2>/dev/null || status=$?
  game_pid=""
  if [ "$way" = kill ]; then
    [ $status -eq 137 ] || fail "the killed game's status was $status"
  else
    [ $status -eq 0 ] || fail "the game ended by $way with status $status"
  fi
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
with open(table_path if os.path.exists(table_path) else os.devnull) as f:
    for number, line in enumerate(f, 1):
        line = line.split("#")[0].split()
        if not line:
            continue
        assert len(line) == 5, f"scores line {number} does not parse: {line}"
        table.append({"score": int(line[0]), "initials": line[1], "run": line[3],
                      "frame": int(line[4])})
for path in recordings:
    name = path.rsplit("/", 1)[1]
    text = open(path).read()
    ends = [(int(f), int(s)) for f, s in re.findall(r"^# frame (\d+): game over, score (\d+)$", text, re.M)]
    begins = [int(f) for f in re.findall(r"^# frame (\d+): a game begins$", text, re.M)]
    length = re.search(r"^# frames: (\d+), state ([0-9a-f]+)", text, re.M)
    events = [int(l.split()[0]) for l in text.splitlines() if l and l[0].isdigit() and l.endswith(("down", "up"))]
    frames = int(length.group(1)) if length else max([events[-1] + 1 if events else 1] + [f + 1 for f, _ in ends])
    dumps = sorted({f for f, _ in ends} | ({frames - 1} if length else set()))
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
    for frame, score in ends:
        d = state[frame]
        assert d["mode"] == "GameOver" and d["ship"]["score"] == score, \
            f"{name}: at frame {frame} the replay has {d['mode']} {d['ship']['score']}, not game over {score}"
        # The game that ended there began on the last "a game begins" before it.
        began = max(b for b in begins if b < frame)
        kept = [e for e in table if e["run"] == name and e["frame"] == began and e["score"] == score]
        assert score == 0 or kept, f"{name}: the game over at {frame} (score {score}) is not in the table"
        print(f"{name}: game over at {frame}, score {score}, kept as {kept[0]['initials'] if kept else '-'}")
    if way != "kill":
        assert length, f"{name}: ended by {way}, but the recording has no length line"
        state_hash = length.group(2)
        assert state[frames - 1]["state"] == state_hash, f"{name}: the replay ends elsewhere"
EOF
}

# The three ways, each in a virtual display of its own, side by side.
run_way() {  # way
  local way=$1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$out/$way.display" \
    >"$out/xvfb-$way.log" 2>&1 &
  local xvfb=$!
  game_pid=""
  trap 'if [ -n "$game_pid" ]; then kill -9 "$game_pid" 2>/dev/null || true; fi; kill "$xvfb" 2>/dev/null || true' EXIT
  local until=$((SECONDS + 60))
  until [ -s "$out/$way.display" ] && DISPLAY=":$(cat "$out/$way.display")" xdpyinfo >/dev/null 2>&1; do
    [ $SECONDS -lt $until ] || fail "Xvfb did not start"
    sleep 0.05
  done
  export DISPLAY=":$(cat "$out/$way.display")"
  data="$out/$way"
  export XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$out/config-$way"
  for moment in play game-over initials table attract; do
    session "$moment" "$way"
    check "$way"
  done
  # The initials: taken at the table and the attract moments; shown in the entry (after a
  # close or SIGTERM; a kill there keeps "..."); none yet at the game-over picture.
  local expected="... AAA AAA AAA"
  [ "$way" = kill ] && expected="... ... AAA AAA"
  local got
  got=$(grep -v '^#' "$data/arcwing/scores" | sort -k4 | awk '{print $2}' | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$expected" ] || fail "after $way the table's initials are '$got', not '$expected'"
  echo "ended by $way at every moment: every finished game kept ($got)"
}

pids=()
for way in kill term close; do
  run_way "$way" >"$out/$way.out" 2>&1 &
  pids+=($!)
done
status=0
for i in 0 1 2; do
  wait "${pids[$i]}" || status=1
done
for way in kill term close; do
  echo "---- $way"
  cat "$out/$way.out"
done
[ $status -eq 0 ] || { echo "FAILED"; exit 1; }
echo "nothing lost"
