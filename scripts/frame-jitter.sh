#!/usr/bin/env bash
# Runs the desktop game in a virtual X display for a while with its frame log on, plays a
# game on the keyboard, and prints the frame-interval statistics: median, p99, worst, and the
# drift of the last frame from a perfect 60 Hz schedule.
# usage: frame-jitter.sh GAME ASSET_DIR SECONDS OUTPUT_DIR
# Prints one line: "frames median_ms p99_ms max_ms drift_ms late_frames cpu_ms_per_frame"
# (late: an interval over 17.67 ms; cpu: the game's processor time per frame).
set -euo pipefail
game=$(realpath "$1")
assets=$2
seconds=$3
out=$(realpath -m "$4")
mkdir -p "$out"
log="$out/frames.log"
rm -f "$log"

display=":$((500 + RANDOM % 400))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
game_pid=""
trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

(cd "$assets" && XDG_CONFIG_HOME="$out/config" SDL_AUDIODRIVER=dummy ARCWING_FRAME_LOG="$log" exec "$game") >"$out/game.log" 2>&1 &
game_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Arcwing$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the game window never appeared" >&2; cat "$out/game.log" >&2; exit 1; }
xdotool mousemove 480 360 windowfocus "$window" 2>/dev/null || true
press() { xdotool keydown "$1"; sleep 0.15; xdotool keyup "$1"; sleep 0.15; }

# A coin and start, then fire held while the ship weaves up and down until the time is up;
# once the ship is lost the game goes back to its title screen and stays there.
sleep 1
press 5
press Return
xdotool keydown z
end=$((SECONDS + seconds))
while [ "$SECONDS" -lt "$end" ]; do
  xdotool keydown Up; sleep 0.4; xdotool keyup Up
  xdotool keydown Down; sleep 0.4; xdotool keyup Down
done
xdotool keyup z
# CPU time the game used (user + system clock ticks), for the cost of a desktop frame.
ticks=$(awk '{ print $14 + $15 }' "/proc/$game_pid/stat")
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""

# Skip the first second (start-up, window mapping).
first=$(awk 'NR == 61 { print $1 }' "$log")
last=$(tail -n 1 "$log")
count=$(awk 'NR > 60' "$log" | wc -l)
awk 'NR > 60 { if (n++) print ($1 - prev) / 1e6; prev = $1 }' "$log" | sort -n |
  awk -v first="$first" -v last="$last" -v count="$count" -v ticks="$ticks" -v hz="$(getconf CLK_TCK)" '
     { d[++m] = $1 }
     END {
       late = 0
       for (i = 1; i <= m; i++) if (d[i] > 17.6667) late++
       median = d[int(m * 0.5) + 1]
       p99 = d[int(m * 0.99) + 1]
       drift = ((last - first) - (count - 1) * 1e9 / 60) / 1e6
       printf "%d %.3f %.3f %.3f %.3f %d %.3f\n", count, median, p99, d[m], drift, late,
              ticks * 1000 / hz / (count + 60)
     }'
