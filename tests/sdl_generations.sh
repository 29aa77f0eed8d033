#!/usr/bin/env bash
# Every golden replay played through the SDL 2 runner and through the same runner built on
# SDL 1.2 (as the console's program is): both must give the same state and screen hash on
# every frame.
# usage: sdl_generations.sh RUNNER RUNNER_SDL12 ASSET_DIR REPLAY_DIR WORK_DIR
set -euo pipefail
sdl2=$1 sdl12=$2 assets=$3 replays=$4 work=$5
rm -rf "$work"
mkdir -p "$work"

played=0
for checkpoints in "$replays"/*.checkpoints; do
  name=$(basename "$checkpoints" .checkpoints)
  frames=$(awk '$1 == "frames" { print $2 }' "$checkpoints")
  if [ -z "$frames" ]; then
    echo "FAIL: $checkpoints names no frame count" >&2
    exit 1
  fi
  for build in sdl2 sdl12; do
    # shellcheck disable=SC2086  # a cross build puts its emulator in front of the program
    ${!build} --data "$assets" --input "$replays/$name.input" --frames "$frames" \
      --dump all --hashes-only > "$work/$name.$build"
  done
  # Every frame the replay runs (to its quit frame, where it has one), from both builds:
  # nothing against nothing is no match.
  expected=$(awk '$1 == "quit" { print $2 + 1 }' "$checkpoints")
  expected=${expected:-$frames}
  for build in sdl2 sdl12; do
    lines=$(grep -c '"screen"' "$work/$name.$build" || true)
    if [ "$lines" != "$expected" ]; then
      echo "FAIL: $name: the $build build dumped $lines frames with a screen hash, $expected expected" >&2
      exit 1
    fi
  done
  if ! cmp -s "$work/$name.sdl2" "$work/$name.sdl12"; then
    echo "FAIL: $name: the SDL 2 and SDL 1.2 builds differ; first differing frame:" >&2
    diff "$work/$name.sdl2" "$work/$name.sdl12" | head -4 >&2
    exit 1
  fi
  echo "$name: $lines frames, identical state and screen hashes"
  played=$((played + lines))
done
if [ "$played" -eq 0 ]; then
  echo "FAIL: no golden replays found in $replays" >&2
  exit 1
fi
echo "PASS: $played frames identical through SDL 2 and SDL 1.2"
