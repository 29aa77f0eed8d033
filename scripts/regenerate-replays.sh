#!/usr/bin/env bash
# Rewrites the golden replays' checkpoints after an intended change of the game's behaviour.
# Each replay in tests/data/replays is NAME.input (the button events), NAME.checkpoints (frame,
# mode, stage, state hash and the drawn screen's hash every 250 frames and at the last frame)
# and NAME.json (the whole frame dump at each checkpoint, without the screen hash, so a diff
# names the fields). This script is the only way to change them: by hand, after a change of
# the game's behaviour or drawing meant to change them, with the reason in the commit.
# Review the result with: git diff tests/data/replays (a changed screen hash alone: look at
# the screen, e.g. arcwing-replay --input ... --screenshot FRAME:shot.png)
#
# usage: scripts/regenerate-replays.sh [--rerecord]
#   --rerecord  also records the inputs that come from the autopilot again (autopilot.input,
#               and the stage-1 part of stage2-wipeout.input); use it when the autopilot or
#               the game changed so much that the old inputs no longer play a whole game.
set -euo pipefail
cd "$(dirname "$0")/.."
rerecord=0
case "${1:-}" in
  --rerecord) rerecord=1 ;;
  "") ;;
  *) echo "usage: $0 [--rerecord]" >&2; exit 2 ;;
esac

cmake --preset release >/dev/null
cmake --build --preset release --target arcwing-replay -j"$(nproc)" >/dev/null
replay=build/release/tools/replay/arcwing-replay
dir=tests/data/replays

# name and number of frames: the autopilot's game is back on the title by frame 4391; the
# session quits on frame 1000; the wipe-out is back on the title by frame 2718; the barrage
# (fire held all game, every bomb spent) by frame 2290.
replays=("autopilot 4450" "session 1001" "stage2-wipeout 2760" "barrage 2350")

if [ "$rerecord" = 1 ]; then
  tmp=$(mktemp)
  trap 'rm -f "$tmp"' EXIT
  "$replay" --autopilot --frames 4450 --logic-only --record "$tmp" >/dev/null
  { echo "# The autopilot's whole game, recorded with arcwing-replay --autopilot --record."
    grep -v '^#' "$tmp"; } >"$dir/autopilot.input"
  # The wipe-out: the autopilot's presses up to frame 2000 (stage 2 has just begun), then
  # every held button let go, and the ship flown forward into the enemies, weaving, without
  # firing, until no ship is left.
  { echo "# Every ship lost on stage 2: the autopilot's game up to frame 2000, then the ship flies"
    echo "# forward weaving up and down without firing; no coin, so the countdown runs out."
    grep -v '^#' "$tmp" | awk '$1 <= 2000 { print; held[$2] = ($3 == "down") }
      END {
        for (b = 0; b < 19; b++) if (held[b]) print 2001, b, "up"
        print 2001, 6, "down"
        for (f = 2001; f < 6000; f += 80) {
          print f, 0, "down"; print f + 40, 0, "up"; print f + 40, 4, "down"; print f + 80, 4, "up"
        }
      }'; } >"$dir/stage2-wipeout.input"
fi

for entry in "${replays[@]}"; do
  read -r name frames <<<"$entry"
  last=$((frames - 1))
  list=$(seq -s, 0 250 "$((last - 1))"),$last
  out=$("$replay" --input "$dir/$name.input" --frames "$frames" --dump "$list")
  grep '"state"' <<<"$out" | sed 's/,"screen":"[0-9a-f]*"//' >"$dir/$name.json"
  {
    echo "# Golden replay checkpoints, written by scripts/regenerate-replays.sh."
    echo "# FRAME MODE STAGE STATE-HASH SCREEN-HASH; the whole dump of each is in $name.json."
    echo "frames $frames"
    grep '"state"' <<<"$out" | sed -E \
      's/^\{"frame":([0-9]+),"mode":"([A-Za-z]+)","stage":([0-9]+),.*"state":"([0-9a-f]+)","screen":"([0-9a-f]+)".*/\1 \2 \3 \4 \5/'
    grep -o '"quit":[0-9]*' <<<"$out" | sed 's/"quit":/quit /' || true
  } >"$dir/$name.checkpoints"
  echo "$name: $(grep -c . "$dir/$name.json") checkpoints over $frames frames"
done
