#!/usr/bin/env bash
# The game on a 32-bit ARM processor, checked against this machine's own build: builds the
# armhf preset (the console variant, the headless runner and the test program) and the
# native release build, then, with the ARM programs running under qemu-arm:
#   - the ARM asset generator (run by the build) must write the very files the native one does;
#   - the ARM runner plays every golden replay in tests/data/replays and must reach every
#     checkpoint's state and screen hash, dump every field as saved, and give the same dumps
#     and quit frame as the native runner; so must the ARM runner built on SDL 1.2, the
#     console's own combination; and both give the native runner's state and screen hash on
#     every frame of every replay;
#   - the autopilot's game recorded on ARM must be the same input script, a sound log the
#     same lines and a screenshot the same PNG file as on this machine;
#   - the ARM test program must pass (ctest's script tests, which need a real window, are
#     left out by name, with the reason).
# It ends with the ARM runner's frames per second under emulation, for scale.
#
# usage: scripts/cross-check.sh
# The cross toolchain must be set up (scripts/setup-cross.sh, as root; scripts/test.sh runs it).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then
  echo "usage: $0" >&2
  exit 2
fi

if ! problem=$(./scripts/setup-cross.sh --check 2>&1); then
  echo "cross-check: FAIL: the ARM cross toolchain is not set up ($problem);"
  echo "cross-check: run scripts/setup-cross.sh as root first"
  exit 1
fi

jobs="${ARCWING_JOBS:-$(nproc)}"
started=$(date +%s)
# shellcheck source=scripts/lib/runner-checks.sh
. scripts/lib/runner-checks.sh

echo "== builds (native release, armhf)"
mkdir -p build
build_log=build/cross-check-build.log
# The compiler's notes about ARM's parameter passing since GCC 7.1 (nothing here links code
# built before it) go to the log with the rest; on a failure its end is shown.
if ! { cmake --preset release &&
  cmake --build --preset release -j"$jobs" --target arcwing-replay arcwing_demo_script &&
  cmake --preset armhf &&
  cmake --build --preset armhf -j"$jobs"; } >"$build_log" 2>&1; then
  tail -n 40 "$build_log"
  echo "cross-check: a build failed (all of its output is in $build_log)"
  exit 1
fi
native=build/release/tools/replay/arcwing-replay
arm=(qemu-arm build/armhf/tools/replay/arcwing-replay)

# What was built: every ARM program is a 32-bit ARM executable, so `int`, `long`, pointers
# and `size_t` are 32 bits wide there and 64 (`long`, pointers) on this machine.
for program in build/armhf/arcwing-console build/armhf/tools/replay/arcwing-replay \
    build/armhf/tools/replay/arcwing-replay-sdl12 build/armhf/tests/arcwing_tests; do
  header=$(readelf -h "$program")
  class=$(awk -F: '/Class:/ { gsub(/^ +/, "", $2); print $2 }' <<<"$header")
  machine=$(awk -F: '/Machine:/ { gsub(/^ +/, "", $2); print $2 }' <<<"$header")
  echo "$program: $class, $machine"
  [ "$class" = ELF32 ] && [ "$machine" = ARM ] || fail "$program is not a 32-bit ARM program"
done
echo "word sizes (bits) of int, long, long long, pointer, size_t; char signed:"
cat >build/armhf/word-size.c <<'EOF'
#include <limits.h>
#include <stdio.h>
int main(void) {
    printf("%zu %zu %zu %zu %zu %s\n", sizeof(int) * 8, sizeof(long) * 8, sizeof(long long) * 8,
           sizeof(void*) * 8, sizeof(size_t) * 8, CHAR_MIN < 0 ? "yes" : "no");
    return 0;
}
EOF
arm-linux-gnueabihf-gcc -o build/armhf/word-size build/armhf/word-size.c
cc -o build/release/word-size build/armhf/word-size.c
echo "  armhf: $(qemu-arm build/armhf/word-size)"
echo "  $(uname -m): $(build/release/word-size)"

echo "== assets: the ARM generator against the native one"
check_assets ARM build/armhf/assets

echo "== golden replays under qemu-arm (SDL 2, and SDL 1.2 as on the console)"
work=$(mktemp -d /tmp/arcwing-cross-XXXXXX)
trap 'rm -rf "$work"' EXIT
compared=0
for runner in arcwing-replay arcwing-replay-sdl12; do
  other=(qemu-arm "build/armhf/tools/replay/$runner")
  who="ARM $runner"
  start=$(date +%s.%N)
  for checkpoints in tests/data/replays/*.checkpoints; do
    name=$(basename "$checkpoints" .checkpoints)
    failures_before=$failures
    check_golden_replay "$who" "$name" "$work"
    check_every_frame "$who" "$name" "$work"
    compared=$((compared + every))
    if ((failures == failures_before)); then
      echo "$who $name: $reached of $total checkpoint hashes reached over $frames frames;" \
        "dumps identical to the native runner's, and state and screen hashes of all $every frames"
    fi
  done
  echo "($who: $(seconds_since "$start") s)"
done
require_compared ARM "$compared"

echo "== recording, sound log and screenshot"
other=("${arm[@]}")
check_outputs ARM "$work"

echo "== ARM test program under qemu-arm"
# The test program runs once, as one process: under emulation starting it costs seconds, so
# ctest's one process per test (ctest --preset armhf) takes several times as long. ctest's
# other tests are scripts that need a real window or an installed game, and are left out on
# ARM: they check the desktop front-end's window and the install layout, not the game's
# arithmetic, and the ARM game is not started under X here.
echo "left out: DesktopSession.KeyboardSessionUnderXvfb (drives a real window under Xvfb)"
echo "left out: DesktopWindow.UprightRebindingEscapeFocusUnderXvfb (a real window under Xvfb)"
echo "left out: Install.InstalledGameRunsFromAnywhere (installs the game, starts it under Xvfb)"
start=$(date +%s.%N)
if (cd build/armhf/tests && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    qemu-arm ./arcwing_tests --gtest_brief=1) >"$work/tests.log" 2>&1; then
  :
else
  fail "the ARM test program failed:"
  grep -E '^\[  FAILED  \]|Failure$' "$work/tests.log" | head -n 40 || true
fi
grep -E '^\[==========\]|^\[  (PASSED|SKIPPED|FAILED)  \] [0-9]+ test' "$work/tests.log" || true
echo "(test program: $(seconds_since "$start") s)"

echo "== frames per second under emulation (autopilot's game, 4450 frames, drawn)"
start=$(date +%s.%N)
"${arm[@]}" --input tests/data/replays/autopilot.input --frames 4450 >/dev/null
arm_seconds=$(seconds_since "$start")
start=$(date +%s.%N)
"$native" --input tests/data/replays/autopilot.input --frames 4450 >/dev/null
native_seconds=$(seconds_since "$start")
echo "armhf under qemu-arm: $(per_second 4450 "$arm_seconds") frames/s ($arm_seconds s)"
echo "$(uname -m) native: $(per_second 4450 "$native_seconds") frames/s ($native_seconds s)"

echo "== cross-check took $(($(date +%s) - started)) s"
if ((failures)); then
  echo "cross-check: $failures check(s) failed"
  exit 1
fi
echo "cross-check: the ARM build plays the same game"
