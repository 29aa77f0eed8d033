#!/usr/bin/env bash
# Measures how the desktop program paces its frames on a compositor that refreshes at a chosen
# rate: weston's headless backend with display-pacing/display-clock.c for a seat and a refresh
# clock, and build/release/arcwing on it through SDL's Wayland driver, its frame log on. Not part
# of the tests: a measurement, printed as a table (docs/pacing.md, "Measured on a compositor").
#
# usage: bench/display-pacing.sh [--seconds N] [--vsync-off RATE]... [--size WxH]
#                                [--realtime-compositor] [--game-nice N] [--keep DIR] [RATE...]
#        bench/display-pacing.sh --recount DIR
#   RATE         refresh rates in Hz (default: 59.94 60 75 120 144 165)
#   --seconds N  measured seconds per rate, after 2 s of start-up left out (default 30)
#   --vsync-off  also run the game with --vsync off at RATE (default, with no RATE given:
#                every default rate, so the 60 Hz clock's figure is in the same table)
#   --size WxH   the compositor's output, which the game's window fills (default 1024x640,
#                weston's own)
#   --realtime-compositor  run weston under SCHED_FIFO (chrt -f 10, as root), so its refreshes
#                keep time on a busy machine as a display's do; the game runs as usual
#   --game-nice N  run the game at niceness N (negative as root): on a machine busy with
#                other work, how the game paces when it gets the processor it needs
#   --keep DIR   keep each run's logs in DIR (default: a temporary folder, removed)
#   --recount DIR  print the table again from the logs kept in DIR, running nothing
# Each frame is counted on the refreshes that showed it: the game tags each picture with its
# frame's number, the compositor logs each commit with the tag, and each repaint shows the
# latest commit before it.
# The game shows its title and then, with --attract-after 1, its demonstration.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
game="$root/build/release/arcwing"

seconds=30
skip=2
rates=()
vsync_off=()
keep=""
recount=""
size=1024x640
compositor=()
game_nice=0
while (($#)); do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --vsync-off) vsync_off+=("$2"); shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --recount) recount=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --realtime-compositor) compositor=(chrt -f 10); shift ;;
    --game-nice) game_nice=$2; shift 2 ;;
    -h | --help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) rates+=("$1"); shift ;;
  esac
done
number='^[0-9]+([.][0-9]+)?$'
if ! [[ $game_nice =~ ^-?[0-9]+$ ]]; then
  echo "not a niceness: $game_nice" >&2
  exit 2
fi
if ! [[ $size =~ ^([0-9]+)x([0-9]+)$ ]]; then
  echo "not a size WIDTHxHEIGHT: $size" >&2
  exit 2
fi
width=${BASH_REMATCH[1]}
height=${BASH_REMATCH[2]}
for r in "${rates[@]}" "${vsync_off[@]}"; do
  [[ $r =~ $number ]] || { echo "not a refresh rate: $r" >&2; exit 2; }
done
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
  echo "not a number of seconds: $seconds" >&2
  exit 2
fi
if ((${#rates[@]} == 0 && ${#vsync_off[@]} == 0)); then
  rates=(59.94 60 75 120 144 165)
  vsync_off=("${rates[@]}")
fi

# wait_for SECONDS COMMAND...: true once COMMAND succeeds, false when the time is up.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.05
  done
}
# The frame log spans at least $1 nanoseconds from its first line.
log_spans() {
  local first last
  first=$(head -n 1 "$run/frames.log" 2>/dev/null) || return 1
  last=$(tail -n 1 "$run/frames.log")
  [ -n "$first" ] && [ -n "$last" ] && ((last - first >= $1))
}
alive() { kill -0 "$1" 2>/dev/null; }
measured_or_gone() { log_spans "$1" || ! alive "$game_pid"; }

# measure RATE VSYNC: one run; prints its row of the table.
measure() {
  local rate=$1 vsync=$2
  run="$work/$rate-vsync-$vsync"
  mkdir -p "$run/runtime" "$run/home"
  chmod 700 "$run/runtime"
  DISPLAY_CLOCK_HZ=$rate DISPLAY_CLOCK_LOG="$run/refresh.log" XDG_RUNTIME_DIR="$run/runtime" \
    "${compositor[@]}" weston --backend=headless-backend.so --shell=kiosk-shell.so \
    --idle-time=0 --width="$width" --height="$height" --socket=wayland-bench \
    --modules="$work/display-clock.so" --log="$run/weston.log" >"$run/weston.out" 2>&1 &
  weston_pid=$!
  if ! wait_for 30 test -S "$run/runtime/wayland-bench"; then
    echo "weston did not start at $rate Hz:" >&2
    cat "$run/weston.log" "$run/weston.out" >&2
    exit 1
  fi

  # Everything the game reads or writes stays in the run's folder.
  (cd "$run" && XDG_RUNTIME_DIR="$run/runtime" WAYLAND_DISPLAY=wayland-bench \
    SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$run/home/config" \
    XDG_DATA_HOME="$run/home/data" XDG_STATE_HOME="$run/home/state" \
    XDG_CACHE_HOME="$run/home/cache" ARCWING_FRAME_LOG="$run/frames.log" \
    ARCWING_PRESENT_LOG="$run/presents.log" \
    exec nice -n "$game_nice" "$game" --attract-after 1 --vsync "$vsync") >"$run/game.out" 2>&1 &
  game_pid=$!
  # Until the frame log covers the start-up and the measured seconds; a game that ended or
  # stopped running frames ends the run early, the time it did run measured.
  local span=$(((skip + seconds) * 1000000000))
  if ! wait_for $((seconds + 60)) measured_or_gone "$span" || ! alive "$game_pid"; then
    echo "the game at $rate Hz (vsync $vsync) did not run its $seconds s:" >&2
    cat "$run/game.out" >&2
  fi
  local ticks=0
  alive "$game_pid" && ticks=$(awk '{ print $14 + $15 }' "/proc/$game_pid/stat")
  local load
  load=$(cut -d ' ' -f 1 /proc/loadavg)
  stop "$game_pid"
  game_pid=""
  stop "$weston_pid"
  weston_pid=""
  local pacing="on"
  [ "$vsync" = off ] && pacing="off (clock)"
  grep -q "frames are paced by the clock" "$run/game.out" && pacing="on, fell back to the clock"
  {
    echo "rate=$rate"
    echo "pacing=$pacing"
    echo "ticks=$ticks"
    echo "hz=$(getconf CLK_TCK)"
    echo "load=$load"
  } >"$run/run.info"
  count "$run"
  if [ -n "$keep" ]; then
    mkdir -p "$keep"
    rm -rf "${run:?}/runtime" "${run:?}/home"
    cp -r "$run" "$keep/"
  fi
}

# count RUN: the row of the table for a run's logs (refresh.log, frames.log, run.info).
count() {
  local run=$1 key value
  local rate="" pacing="" ticks=0 hz=100 load=""
  while IFS='=' read -r key value; do
    case $key in
      rate) rate=$value ;;
      pacing) pacing=$value ;;
      ticks) ticks=$value ;;
      hz) hz=$value ;;
      load) load=$value ;;
    esac
  done <"$run/run.info"
  # The frame-start intervals after the start-up, sorted, for the median, p99 and worst.
  local intervals
  intervals=$(mktemp)
  awk -v skip="$skip" 'NR == 1 { t0 = $1 + skip * 1e9 }
    $1 >= t0 { if (n++) print ($1 - prev) / 1e6; prev = $1 }' "$run/frames.log" |
    sort -n >"$intervals"
  awk -v rate="$rate" -v skip="$skip" -v ticks="$ticks" \
    -v hz="$hz" -v load="$load" -v pacing="$pacing" -v intervals="$intervals" '
    # The compositor log in the order weston did things: each repaint takes the latest
    # commit above it and shows it on the refresh of the "v" line that follows.
    FILENAME ~ /refresh/ && $1 == "period" { period = $2; next }
    FILENAME ~ /refresh/ && $1 == "c" { tag = $3; commits++; next }
    FILENAME ~ /refresh/ && $1 == "r" { rep[++nr] = $2; reptag[nr] = tag; next }
    FILENAME ~ /refresh/ && $1 == "v" {
      vb[++nv] = $2; late[nv] = ($3 - $2) / 1e6; shows[nr] = $2; next
    }
    FILENAME ~ /frames/ { fr[++nf] = $1; next }
    FILENAME == intervals { d[++m] = $1 }
    END {
      if (m < 2 || !period) { printf "| %s Hz | %s | too few frames or refreshes |\n", rate, pacing; exit }
      if (!commits) { printf "| %s Hz | %s | no commits in the compositor log (logged before commits were) |\n", rate, pacing; exit }
      t0 = fr[1] + skip * 1e9; t1 = fr[nf]
      # Speed: the intervals counted against the time from the first frame measured.
      for (f0 = 1; f0 < nf && fr[f0] < t0; f0++) {}
      expected = (t1 - fr[f0]) * 60 / 1e9
      # A frame is on screen for a whole number of refreshes: as many as the rate allows
      # (1 at 60 Hz, 1-2 at 75 Hz, 2 at 120 Hz, 2-3 at 144 Hz) or more (held), fewer (short).
      per = rate / 60; lo = int(per); hi = (per > lo + 0.01) ? lo + 1 : lo
      if (lo < 1) lo = 1
      if (hi < 1) hi = 1
      # A commit carries the number of the game frame its picture shows (its line in the frame
      # log). Each repaint shows the latest commit before it on its refresh: a frame is on
      # screen from the first refresh that shows it to the first that shows a later one, and
      # the frames between two shown ones never were (skipped).
      c0 = c1 = c2 = 0; skipped = held = short = allowed = 0
      cur = 0; since = 0; previous = 0
      for (i = 1; i <= nr; i++) {
        if (!(i in shows)) continue
        tg = reptag[i]
        inside = rep[i] >= t0 && shows[i] <= t1
        if (inside && previous) {
          k = tg - previous
          if (k <= 0) c0++; else if (k == 1) c1++; else c2++
        }
        previous = tg
        if (tg <= cur) continue
        if (inside && cur) {
          skipped += tg - cur - 1
          if (since >= t0) {
            on = int((shows[i] - since) / period + 0.5)
            if (on > hi) held++; else if (on < lo) short++; else allowed++
          }
        }
        cur = tg; since = shows[i]
      }
      # Refreshes that went by without a repaint: the game had presented nothing new for them.
      missed = 0
      for (i = 2; i <= nv; i++) if (vb[i - 1] >= t0 && vb[i] <= t1)
        missed += int((vb[i] - vb[i - 1]) / period + 0.5) - 1
      # How late weston woke for its refreshes: the display itself keeping time or not.
      nl = 0
      for (i = 1; i <= nv; i++) if (vb[i] >= t0 && vb[i] <= t1) woke[++nl] = late[i]
      for (i = 2; i <= nl; i++) {  # insertion sort: a few thousand, mostly in order
        x = woke[i]
        for (j = i - 1; j >= 1 && woke[j] > x; j--) woke[j + 1] = woke[j]
        woke[j + 1] = x
      }
      shown = allowed + held + short
      printf "| %s Hz | %s | %d (%+.2f%%) | %.2f / %.2f / %.2f | %d (%d) | %d / %d / %d | %.1f%% (%d-%d) | %d | %d | %d | %.1f / %.1f | %.2f | %s |\n",
        rate, pacing, m, (m / expected - 1) * 100, d[int(m * 0.5) + 1], d[int(m * 0.99) + 1],
        d[m], int((t1 - t0) / period + 0.5), missed, c0, c1, c2,
        shown ? allowed * 100 / shown : 0, lo, hi, held, short, skipped,
        woke[int(nl * 0.5) + 1], woke[int(nl * 0.99) + 1], ticks * 1000 / hz / nf, load
    }' "$run/refresh.log" "$run/frames.log" "$intervals"
  rm -f "$intervals"
}

header() {
  echo "| Refresh | Vsync | Frame intervals (vs 60/s) | Interval median / p99 / max, ms | Refreshes (not repainted) | Repaints with 0 / 1 / 2+ frames | On screen as the rate allows (refreshes) | Held | Short | Skipped | Weston late, median / p99 ms | CPU ms/frame | Load |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
}

if [ -n "$recount" ]; then
  # The runs kept there, those with vsync first, each by rate.
  found=0
  while read -r _ _ run; do
    ((found++ == 0)) && header
    count "$run"
  done < <(for run in "$recount"/*/; do
    run=${run%/}
    if ! [ -f "$run/run.info" ] || ! [ -f "$run/refresh.log" ] || ! [ -f "$run/frames.log" ]; then
      continue
    fi
    name=$(basename "$run")
    printf '%s %s %s\n' "${name##*-vsync-}" "${name%%-vsync-*}" "$run"
  done | sort -k1,1r -k2,2g)
  if ((found == 0)); then
    echo "no runs in $recount (kept with --keep DIR)" >&2
    exit 1
  fi
  exit 0
fi

# shellcheck source=scripts/lib/debian-packages.sh
. "$root/scripts/lib/debian-packages.sh"
missing_packages weston libweston-10-dev libwayland-dev pkg-config gcc libc6-dev xkb-data \
  libegl-mesa0 libgl1-mesa-dri
install_missing "The display pacing measurement"
if [ ! -x "$game" ]; then
  echo "No $game: build it first with" >&2
  echo "  cmake --preset release && cmake --build --preset release -j2" >&2
  exit 1
fi

work=$(mktemp -d)
weston_pid=""
game_pid=""
stop() { # PID: ends that process and waits for it
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  stop "$game_pid"
  stop "$weston_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck disable=SC2046 # pkg-config's flags are separate words
cc -std=c11 -D_GNU_SOURCE -O2 -Wall -Wextra -Werror -shared -fPIC \
  -o "$work/display-clock.so" "$here/display-pacing/display-clock.c" \
  $(pkg-config --cflags --libs libweston-10 wayland-server) -lm

echo "Measured $seconds s a run after $skip s of start-up, output $size${compositor:+, weston under ${compositor[*]}}, game at niceness $game_nice; load before: $(uptime)"
echo
header
for rate in "${rates[@]}"; do measure "$rate" on; done
for rate in "${vsync_off[@]}"; do measure "$rate" off; done
echo
echo "Load after: $(uptime)"
