# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154  # the sourcing script sets native and other, reads the rest
# Sourced by scripts/cross-check.sh and scripts/web-check.sh: another build of the game (ARM
# under qemu, WebAssembly under node) checked against this machine's own. The sourcing script
# sets `native` (this machine's runner) and the array `other` (the command that runs the other
# build's runner), and counts failures through these.

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
seconds_since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }'; }
per_second() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", n / s }'; }

# check_assets WHO DIR: the other generator's files (in DIR) against the native ones.
check_assets() {
  if diff -r build/release/assets "$2" >/dev/null; then
    echo "identical: $(find "$2" -type f ! -name .stamp | wc -l) files"
  else
    fail "the $1 asset generator wrote different files:"
    diff -rq build/release/assets "$2" || true
  fi
}

# check_golden_replay WHO NAME WORK: the golden replay NAME (tests/data/replays) played by both
# runners to its checkpoints; the other runner must reach every checkpoint's state and screen
# hash, dump what the saved dumps hold, and dump exactly what the native one does. Sets
# `frames`, `reached` and `total` for the caller's summary.
check_golden_replay() {
  local who=$1 name=$2 work=$3 dir=tests/data/replays
  local checkpoints=$dir/$name.checkpoints list side
  frames=$(awk '$1 == "frames" { print $2 }' "$checkpoints")
  list=$(awk '/^[0-9]/ { print $1 }' "$checkpoints" | paste -sd,)
  total=$(grep -c '^[0-9]' "$checkpoints")
  "${other[@]}" --input "$dir/$name.input" --frames "$frames" --dump "$list" >"$work/$name.other"
  "$native" --input "$dir/$name.input" --frames "$frames" --dump "$list" >"$work/$name.native"
  # Both sides dumped every checkpoint: nothing against nothing is no match.
  for side in other native; do
    count_frames "$who" "$name" "$work/$name.$side" "$total" "$side checkpoint"
  done
  # FRAME MODE STAGE STATE-HASH SCREEN-HASH and the quit frame, as the checkpoints file has them.
  sed -E 's/^\{"frame":([0-9]+),"mode":"([A-Za-z]+)","stage":([0-9]+),.*"state":"([0-9a-f]+)","screen":"([0-9a-f]+)".*/\1 \2 \3 \4 \5/
          s/^\{"quit":([0-9]+)\}$/quit \1/' "$work/$name.other" >"$work/$name.reached"
  reached=$(grep '^[0-9]' "$checkpoints" | grep -cxFf "$work/$name.reached" || true)
  if ! diff <(grep -v -e '^#' -e '^frames' "$checkpoints") "$work/$name.reached" >"$work/diff"; then
    fail "$name: the $who runner misses checkpoints (state or screen hash):"
    cat "$work/diff"
  fi
  # Every dumped field as saved (the saved dumps leave the screen hash out).
  if ! diff <(grep '"state"' "$work/$name.other" | sed 's/,"screen":"[0-9a-f]*"//') \
      "$dir/$name.json" >/dev/null; then
    fail "$name: the $who runner's frame dumps differ from $dir/$name.json"
  fi
  # And against this machine's runner.
  if ! cmp -s "$work/$name.other" "$work/$name.native"; then
    fail "$name: the $who and native runners' dumps (with screen hashes) differ"
    diff "$work/$name.native" "$work/$name.other" | head -n 6 || true
  fi
}

# count_frames WHO NAME FILE EXPECTED WHAT: FILE (a runner's dump) must hold EXPECTED frames.
count_frames() {
  local got
  got=$(grep -c '"state"' "$3" || true)
  if [ "$got" != "$4" ]; then
    fail "$2: the $1 check's $5 dump holds $got frames, $4 expected"
  fi
}

# check_every_frame WHO NAME WORK [OPTION...]: the state and screen hash of every frame of the
# golden replay NAME, the other runner against the native one, with the runners' further
# OPTIONs (e.g. --present). Both must dump every frame the replay runs (to its quit frame).
# Sets `every` to the number of frames compared.
check_every_frame() {
  local who=$1 name=$2 work=$3 dir=tests/data/replays
  shift 3
  local checkpoints=$dir/$name.checkpoints side run
  run=$(awk '$1 == "frames" { print $2 }' "$checkpoints")
  every=$(awk '$1 == "frames" { f = $2 } $1 == "quit" { q = $2 + 1 } END { print q ? q : f }' \
    "$checkpoints")
  "${other[@]}" --input "$dir/$name.input" --frames "$run" "$@" --dump all --hashes-only \
    >"$work/$name.other-all"
  "$native" --input "$dir/$name.input" --frames "$run" "$@" --dump all --hashes-only \
    >"$work/$name.native-all"
  for side in other native; do
    count_frames "$who" "$name" "$work/$name.$side-all" "$every" "$side every-frame"
  done
  if ! cmp -s "$work/$name.other-all" "$work/$name.native-all"; then
    fail "$name: frame by frame, the $who and native hashes differ${*:+ ($*)}; first:"
    diff "$work/$name.native-all" "$work/$name.other-all" | head -n 6 || true
  fi
}

# require_compared WHO COUNT: says how many frames were compared frame by frame; none is a
# failure (no golden replay found, or nothing played).
require_compared() {
  if [ "$2" -gt 0 ]; then
    echo "$2 frames compared frame by frame ($1 against native)"
  else
    fail "no frame compared frame by frame ($1 against native)"
  fi
}

# check_outputs WHO WORK: the files both runners write must be the same: the autopilot's game
# recorded, the barrage replay's sound log and the screenshot of frame 1500.
check_outputs() {
  local who=$1 work=$2 runner
  local -a run
  for runner in other native; do
    if [ "$runner" = other ]; then run=("${other[@]}"); else run=("$native"); fi
    "${run[@]}" --autopilot --frames 4450 --logic-only --record "$work/$runner.input" >/dev/null
    "${run[@]}" --input tests/data/replays/barrage.input --frames 2350 --logic-only \
      --sound-log "$work/$runner.sounds" >/dev/null
    "${run[@]}" --input tests/data/replays/autopilot.input --frames 1501 \
      --screenshot "1500:$work/$runner.png" >/dev/null
  done
  # Nothing against nothing is no match: both sides wrote something.
  for runner in other native; do
    [ "$(grep -vc '^#' "$work/$runner.input" || true)" -gt 0 ] ||
      fail "the $runner runner recorded no event of the autopilot's game"
    [ "$(grep -vc '^#' "$work/$runner.sounds" || true)" -gt 0 ] ||
      fail "the $runner runner logged no sound of the barrage replay"
    [ -s "$work/$runner.png" ] || fail "the $runner runner wrote no screenshot of frame 1500"
  done
  if cmp -s "$work/other.input" "$work/native.input"; then
    echo "the autopilot's game recorded by the $who runner: identical input script" \
      "($(grep -vc '^#' "$work/other.input") events)"
  else
    fail "the autopilot's game recorded by the $who runner differs from the native recording"
  fi
  if cmp -s "$work/other.sounds" "$work/native.sounds"; then
    echo "sound log of the barrage replay: identical ($(grep -vc '^#' "$work/other.sounds") lines)"
  else
    fail "the sound log of the barrage replay differs between $who and native"
  fi
  if cmp -s "$work/other.png" "$work/native.png"; then
    echo "screenshot of frame 1500: identical PNG file ($(stat -c %s "$work/other.png") bytes)"
  else
    fail "the screenshot of frame 1500 differs between $who and native"
  fi
}
