#!/usr/bin/env bash
# The game compiled to WebAssembly, checked against this machine's own build: builds the web
# preset (scripts/build-web.sh) and the native release runner, then, with the WebAssembly
# programs running under node:
#   - the WebAssembly asset generator (run by the build) must write the very files the native
#     one does;
#   - the WebAssembly runner plays every golden replay in tests/data/replays and must reach
#     every checkpoint's state and screen hash, dump every field as saved, and give the same
#     dumps and quit frame as the native runner; and the state and screen hash of every frame,
#     each presented (--present) as the game's window does, must be the native runner's, both
#     sides dumping every frame the replay runs;
#   - the autopilot's game recorded in WebAssembly must be the same input script, a sound log
#     the same lines and a screenshot the same PNG file as on this machine.
# It ends with the WebAssembly runner's frames per second as a share of the native runner's.
#
# The runner is started as `node build/web/arcwing-replay.js OPTIONS...`, with the native
# runner's options.
#
# usage: scripts/web-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${ARCWING_JOBS:-$(nproc)}"
started=$(date +%s)
# shellcheck source=scripts/lib/runner-checks.sh
. scripts/lib/runner-checks.sh

echo "== builds (native release runner, WebAssembly)"
mkdir -p build
build_log=build/web-check-build.log
if ! { cmake --preset release &&
  cmake --build --preset release -j"$jobs" --target arcwing-replay arcwing_demo_script &&
  ARCWING_JOBS="$jobs" ./scripts/build-web.sh; } >"$build_log" 2>&1; then
  tail -n 40 "$build_log"
  echo "web-check: a build failed (all of its output is in $build_log)"
  exit 1
fi
grep '^web-deps:' "$build_log" || true
native=build/release/tools/replay/arcwing-replay
wasm=(node build/web/arcwing-replay.js)
other=("${wasm[@]}")
echo "$(node --version) runs ${wasm[*]}"

echo "== assets: the WebAssembly generator against the native one"
check_assets WebAssembly build/web/assets

echo "== golden replays under node"
work=$(mktemp -d /tmp/arcwing-web-check-XXXXXX)
trap 'rm -rf "$work"' EXIT
compared=0
for checkpoints in tests/data/replays/*.checkpoints; do
  name=$(basename "$checkpoints" .checkpoints)
  failures_before=$failures
  check_golden_replay WebAssembly "$name" "$work"
  # Every frame's hashes, each frame presented on the display as the game's window does.
  check_every_frame WebAssembly "$name" "$work" --present
  compared=$((compared + every))
  if ((failures == failures_before)); then
    echo "$name: $reached of $total checkpoint hashes reached over $frames frames;" \
      "dumps identical to the native runner's, and state and screen hashes of all" \
      "$every frames presented"
  fi
done
require_compared WebAssembly "$compared"

echo "== recording, sound log and screenshot"
check_outputs WebAssembly "$work"
"${wasm[@]}" --autopilot --frames 4450 --dump all >"$work/wasm.autopilot"
"$native" --autopilot --frames 4450 --dump all >"$work/native.autopilot"
count_frames WebAssembly autopilot "$work/wasm.autopilot" 4450 "whole"
count_frames WebAssembly autopilot "$work/native.autopilot" 4450 "native whole"
if cmp -s "$work/wasm.autopilot" "$work/native.autopilot"; then
  echo "the autopilot's whole dump: identical ($(stat -c %s "$work/wasm.autopilot") bytes)"
else
  fail "the autopilot's whole dump differs between WebAssembly and native"
fi
# A bad option is refused as natively, with the usage and status 2.
status=0
"${wasm[@]}" --frames nine >/dev/null 2>"$work/usage" || status=$?
if [ "$status" = 2 ] && grep -q '^usage: arcwing-replay' "$work/usage"; then
  echo "a bad option: refused with the usage and status 2"
else
  fail "a bad option gave status $status (2 expected)"
fi

echo "== frames per second (autopilot's game, 4450 frames, drawn)"
start=$(date +%s.%N)
"${wasm[@]}" --input tests/data/replays/autopilot.input --frames 4450 >/dev/null
wasm_seconds=$(seconds_since "$start")
start=$(date +%s.%N)
"$native" --input tests/data/replays/autopilot.input --frames 4450 >/dev/null
native_seconds=$(seconds_since "$start")
echo "WebAssembly under node: $(per_second 4450 "$wasm_seconds") frames/s ($wasm_seconds s)"
echo "$(uname -m) native: $(per_second 4450 "$native_seconds") frames/s ($native_seconds s)"
echo "WebAssembly / native: $(awk -v w="$wasm_seconds" -v n="$native_seconds" \
  'BEGIN { printf "%.2f", n / w }')"

echo "== web-check took $(($(date +%s) - started)) s"
if ((failures)); then
  echo "web-check: $failures check(s) failed"
  exit 1
fi
echo "web-check: the WebAssembly build plays the same game"
